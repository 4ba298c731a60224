// An LD_PRELOAD shim that plants the fault the power-loss tests must catch
// first: fsync and fdatasync return success and make nothing durable, so
// a save's data and its rename are both still at the mercy of a power cut.
extern "C" int fsync(int) { return 0; }
extern "C" int fdatasync(int) { return 0; }
