// What the Windows standard-input read needs from the console control
// handling. Not part of the platform interface: only *Windows.cpp files
// include it.
#ifndef ADDRESSBOOK_PLATFORM_SIGNALSWINDOWS_H
#define ADDRESSBOOK_PLATFORM_SIGNALSWINDOWS_H

// Brackets a blocking read of standard input by the main thread: while it
// lasts, a console close, logoff or shutdown event cancels the read, and
// readStandardInput() sees terminationRequested() turn true.
void beginInterruptibleRead();
void endInterruptibleRead();

#endif  // ADDRESSBOOK_PLATFORM_SIGNALSWINDOWS_H
