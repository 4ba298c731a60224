// ConsoleInput: the menu, the prompts, the refusal of unusable answers with
// the same prompt again, and the end of the input at any question.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <istream>
#include <new>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "console/ConsoleInput.h"
#include "console/LineSource.h"
#include "dialogue.h"
#include "entries.h"
#include "fixtures.h"
#include "records/ExtPersonType.h"

using namespace addressbook;

namespace {

using namespace std::literals;

using dialogue::kMenu;
using dialogue::kNotNumber;
using dialogue::kOption;
// The error lines that come between a refused answer and the repeated prompt: this one for an
// empty answer, the next for a name with white space inside it. The expected outputs below are
// built from them.
const std::string& kEmpty = dialogue::kEnterValue;
const std::string& kNotOneWord = dialogue::kOneWord;
// The eleven prompts of a new entry, in the order they are asked.
const std::vector<std::string>& kEntryPrompts = dialogue::kAddPromptList;

// The same entry in two forms: the answers typed for it, and the record text that print() gives
// once those answers are stored. Tests that need a bad answer change a copy of this list.
const std::vector<std::string> kAnnAnswers = dialogue::answerList(fixtures::kAnnOfTheReadme);
const std::string kAnnRecord = fixtures::record(fixtures::kAnnOfTheReadme);

// A console over a fixed input text.
struct Console {
    // Members are built in the order they are declared, whatever this list says: in and out come
    // first because lines is built on both, and input comes last because it needs lines and out.
    // Moving a member would hand out references to streams not yet built.
    explicit Console(const std::string& text) : in(text), lines(in, out), input(lines, out) {}
    std::istringstream in;
    std::ostringstream out;
    StreamLineSource lines;
    ConsoleInput input;
};

// Joins the first `count` answers into input text, each closed by a line end; a count of 0 gives
// an empty input. The count is not checked against the list, so it must not exceed answers.size().
std::string lines(const std::vector<std::string>& answers, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += answers[i] + "\n";
    }
    return text;
}

// The exact console output after `count` questions when no answer was refused. The prompt that
// meets the end of the input counts too, so three answers and then the end give prompts(4).
std::string prompts(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += kEntryPrompts[i];
    }
    return text;
}

// What came instead of an answer at `ask`; kData when it got one.
InputEvent noAnswerTo(const std::function<void()>& ask) {
    try {
        // Only NoAnswer is turned into a value. Another exception leaves this function and fails
        // the test that called it.
        ask();
    } catch (const NoAnswer& unanswered) {
        return unanswered.event();
    }
    // The tests expect an end or a signal, so a question that wrongly got its answer shows up as
    // kData in a failed comparison.
    return InputEvent::kData;
}

// Compares entries through print(), so that one string covers all the fields it writes and can be
// set beside a fixture record.
std::string recordOf(const ExtPersonType& entry) {
    std::ostringstream out;
    entry.print(out);
    return out.str();
}

// A free text answer is refused only when nothing is left of the line once its end is removed.
// Three empty lines and then two blanks give three error lines, four prompts and the answer "  ",
// since blanks are neither trimmed nor taken for empty. CRs go only from the end of a line:
// "\rElm\rRoad\r\r\n" keeps the first two and loses the last two. The s suffix keeps the text
// after the NUL, where a plain literal would be cut short.
TEST(ConsoleReadLine, ReturnsTheFirstNonEmptyLineUnchanged) {
    const std::string p = "Enter street: ";
    const struct {
        std::string input;
        std::string answer;
        std::string output;
    } cases[] = {
        {"Elm Road\n", "Elm Road", p},
        {"\nElm Road\n", "Elm Road", p + kEmpty + p},
        {"\n\n\n  \n", "  ", p + kEmpty + p + kEmpty + p + kEmpty + p},
        {"\t Elm \t\nnext\n", "\t Elm \t", p},
        {"Elm Road", "Elm Road", p},
        // The CRs that end a line are the line end's, as in the data file.
        {"Elm Road\r\n", "Elm Road", p},
        {"\r\n\r\r\n\rElm\rRoad\r\r\n", "\rElm\rRoad", p + kEmpty + p + kEmpty + p},
        {"Elm Road\r\r", "Elm Road", p},
        {"a\0b\n"s, "a\0b"s, p},
        {"7\n", "7", p},
    };
    for (const auto& c : cases) {
        Console console(c.input);
        EXPECT_EQ(console.input.readLine(p), c.answer);
        EXPECT_EQ(console.out.str(), c.output);
    }
}

// The prompt is written before the read, so it appears once more than there were answers. Two
// empty lines give two error lines and three prompts, the third of which meets the end.
TEST(ConsoleReadLine, EndOfInputThrows) {
    const std::string p = "Enter city: ";
    const struct {
        std::string input;
        std::string output;
    } cases[] = {
        {"", p},
        {"\n", p + kEmpty + p},
        {"\n\n", p + kEmpty + p + kEmpty + p},
    };
    for (const auto& c : cases) {
        Console console(c.input);
        EXPECT_EQ(noAnswerTo([&] { console.input.readLine(p); }), InputEvent::kEnd);
        EXPECT_EQ(console.out.str(), c.output);
    }
    // A last line without a line end is an answer; only the read after it
    // finds the end.
    Console console("Oakdale");
    EXPECT_EQ(console.input.readLine(p), "Oakdale");
    EXPECT_EQ(noAnswerTo([&] { console.input.readLine(p); }), InputEvent::kEnd);
    // Two prompts and no error line: the end of the input is not treated as an empty answer.
    EXPECT_EQ(console.out.str(), p + p);
}

// Gives `text` and then, where the input would go on, throws `failure`, as
// a read that runs out of memory or is cut short by a signal.
template <typename Failure>
class ThrowingSource : public std::streambuf {
public:
    explicit ThrowingSource(std::string text, Failure failure = {})
        : text_(std::move(text)), failure_(std::move(failure)) {
        // The get area points into the member, not the parameter, which has been moved from by
        // now. text_ must stay unchanged while the stream reads from it.
        setg(text_.data(), text_.data(), text_.data() + text_.size());
    }

protected:
    // Called only when the get area is used up, so the whole text is delivered before the throw.
    // It never returns an end of file, which makes a failure taken for the end easy to tell apart.
    int_type underflow() override { throw failure_; }

private:
    std::string text_;
    Failure failure_;
};

TEST(ConsoleReadLine, AFailingReadIsPassedOnNeverTakenForTheEnd) {
    // The line read so far is no answer: it never reached its line end.
    {
        ThrowingSource<std::bad_alloc> source("6\nAnn\nLe");
        std::istream in(&source);
        std::ostringstream out;
        StreamLineSource lines(in, out);
        ConsoleInput input(lines, out);
        EXPECT_EQ(input.readLine("a: "), "6");
        EXPECT_EQ(input.readLine("b: "), "Ann");
        // The text holds two whole lines and the fragment "Le". The third question reads the
        // fragment, meets the failure and must let it through as it is, neither answering "Le" nor
        // throwing NoAnswer.
        EXPECT_THROW(input.readLine("c: "), std::bad_alloc);
        EXPECT_EQ(out.str(), "a: b: c: ");
    }
    // A signal that cut the read short is what the question got instead.
    for (const InputEvent signal : {InputEvent::kTerminated, InputEvent::kInterrupted}) {
        // Stopped carries the event of the signal, and the console is expected to hand that same
        // event on in NoAnswer, so the caller can tell the two signals apart and both from the
        // end.
        ThrowingSource<StreamLineSource::Stopped> source("Le", StreamLineSource::Stopped(signal));
        std::istream in(&source);
        std::ostringstream out;
        StreamLineSource lines(in, out);
        ConsoleInput input(lines, out);
        EXPECT_EQ(noAnswerTo([&] { input.readLine("c: "); }), signal);
        // The fragment "Le" does not count as an answer read.
        EXPECT_EQ(input.answersRead(), 0U);
    }
}

// Leading white space is skipped, one sign may follow, then digits are read up to the first other
// character: " 7abc" gives 7 and "3.5" gives 3. With no digit right after the sign, as in "- 7" or
// "+-7", or with a value outside 32 bits, the answer is refused. A line of blanks counts as not a
// number rather than as empty. Month 13 passes, so no calendar range is checked here.
TEST(ConsoleReadInteger, ReadsTheLeadingNumberOrAsksAgain) {
    const std::string p = dialogue::kMonthPrompt;
    // The lowest value is written as -2147483647 - 1 because the minus is applied to a literal
    // that must first fit by itself, and 2147483648 does not fit 32 bits.
    const struct {
        std::string input;
        std::int32_t value;
        std::string output;
    } cases[] = {
        {"7\n", 7, p},
        {" 7abc\n", 7, p},
        {"\t 12 13\n", 12, p},
        {"-5\n", -5, p},
        {"+7\n", 7, p},
        {"0\n", 0, p},
        {"13\n", 13, p},
        {"007\n", 7, p},
        {"2147483647\n", 2147483647, p},
        {"-2147483648\n", -2147483647 - 1, p},
        {"\n7\n", 7, p + kEmpty + p},
        {"abc\n7\n", 7, p + kNotNumber + p},
        {"   \n7\n", 7, p + kNotNumber + p},
        {"+\n-\n- 7\n+-7\n7\n", 7,
         p + kNotNumber + p + kNotNumber + p + kNotNumber + p + kNotNumber + p},
        {"2147483648\n-2147483649\n99999999999999999999\n1\n", 1,
         p + kNotNumber + p + kNotNumber + p + kNotNumber + p},
        {"x7\n\n3.5\n", 3, p + kNotNumber + p + kEmpty + p},
        {"9", 9, p},
    };
    for (const auto& c : cases) {
        Console console(c.input);
        EXPECT_EQ(console.input.readInteger(p), c.value) << '"' << c.input << '"';
        EXPECT_EQ(console.out.str(), c.output) << '"' << c.input << '"';
    }
}

// The two kinds of refusal mix within one question: "abc" gets the number error, the empty line
// gets the empty error, and the third prompt finds the end.
TEST(ConsoleReadInteger, EndOfInputThrowsAfterRefusedAnswers) {
    const std::string p = dialogue::kMonthPrompt;
    Console console("abc\n\n");
    EXPECT_EQ(noAnswerTo([&] { console.input.readInteger(p); }), InputEvent::kEnd);
    EXPECT_EQ(console.out.str(), p + kNotNumber + p + kEmpty + p);
}

// Numbers that are not on the menu, such as 0, 9, -1 and 100, come back unchanged and without an
// error line, so the caller has to deal with them. The leading number rule holds here too: "6 and
// more" is 6.
TEST(ConsoleMenu, PrintsTheMenuOnceAndAsksForAnOption) {
    const struct {
        std::string input;
        std::int32_t option;
    } cases[] = {
        {"1\n", 1},     {"8\n", 8},   {"0\n", 0},          {"9\n", 9}, {"-1\n", -1},
        {"100\n", 100}, {"  6\n", 6}, {"6 and more\n", 6}, {"6", 6},
    };
    for (const auto& c : cases) {
        Console console(c.input);
        EXPECT_EQ(console.input.readMenuOption(), c.option);
        EXPECT_EQ(console.out.str(), kMenu + kOption);
    }
}

TEST(ConsoleMenu, ARefusedOptionRepeatsOnlyThePrompt) {
    Console console("x\n\n 3\n");
    EXPECT_EQ(console.input.readMenuOption(), 3);
    EXPECT_EQ(console.out.str(), kMenu + kOption + kNotNumber + kOption + kEmpty + kOption);

    Console ended("seven\n");
    EXPECT_EQ(noAnswerTo([&] { ended.input.readMenuOption(); }), InputEvent::kEnd);
    EXPECT_EQ(ended.out.str(), kMenu + kOption + kNotNumber + kOption);

    // Even with no input at all the menu and the prompt are written first, as the end is only
    // found by reading.
    Console nothing("");
    EXPECT_EQ(noAnswerTo([&] { nothing.input.readMenuOption(); }), InputEvent::kEnd);
    EXPECT_EQ(nothing.out.str(), kMenu + kOption);
}

// The entry starts out full, so a field that readEntry skipped would keep its old value and show
// up in the record.
TEST(ConsoleEntry, AsksElevenQuestionsInOrderAndOverwritesEveryField) {
    Console console(lines(kAnnAnswers, kAnnAnswers.size()));
    fixtures::Entry old = fixtures::person("Old", "Name", 1, "s");
    old.street = "a";
    old.city = "b";
    old.state = "c";
    old.zip = "d";
    old.year = 3;
    old.phone = "p";
    ExtPersonType entry = fixtures::entryOf(old);
    console.input.readEntry(entry);
    EXPECT_EQ(console.out.str(), prompts(kEntryPrompts.size()));
    EXPECT_EQ(recordOf(entry), kAnnRecord);
}

// Fifteen lines serve eleven questions: four are refused, namely the empty city, "July", the empty
// number after it and the empty phone. A refusal goes back one question only, and earlier answers
// stand.
TEST(ConsoleEntry, ARefusedAnswerRepeatsOnlyItsPrompt) {
    const std::string input =
        "Ann\n"
        "Lee\n"
        "  Elm Road \n"
        "\n"  // empty city
        "Oak, dale\n"
        "CA\n"
        "00987\n"
        "July\n"  // not a number
        "\n"      // empty number
        "13\n"
        "4th\n"
        "-5\n"
        "\n"  // empty phone
        "555 0101\n"
        "best friend";  // the last line has no line end
    Console console(input);
    ExtPersonType entry;
    console.input.readEntry(entry);
    const std::vector<std::string>& p = kEntryPrompts;
    EXPECT_EQ(console.out.str(), p[0] + p[1] + p[2] + p[3] + kEmpty + p[3] + p[4] + p[5] + p[6] +
                                     kNotNumber + p[6] + kEmpty + p[6] + p[7] + p[8] + p[9] +
                                     kEmpty + p[9] + p[10]);
    // The record puts the date before the address, although the address is asked first. The street
    // keeps its outer blanks and the zip its leading zeros, while "4th" is stored as 4.
    EXPECT_EQ(recordOf(entry),
              "Ann Lee\n13 4 -5\n  Elm Road \nOak, dale\nCA\n00987\n555 0101\nbest friend\n");
}

TEST(ConsoleEntry, NamesMustBeOneWord) {
    // White space inside a name, whatever surrounds it.
    const std::string blankNames[] = {"Mary Ann", "Ann\tLee", " Ann\vLee\t",
                                      "A\fB",     "A\rB",     "\xEF\xBB\xBFMary Ann"};
    for (const std::size_t at : {std::size_t{0}, std::size_t{1}}) {
        for (const std::string& name : blankNames) {
            std::vector<std::string> answers = kAnnAnswers;
            // Puts the bad name and an empty line in front of the good answer, so the question at
            // `at` is asked three times: refused as not one word, refused as empty, then answered.
            // The list is a fresh copy for each name because this changes it.
            answers.insert(answers.begin() + static_cast<std::ptrdiff_t>(at), {name, ""});
            Console console(lines(answers, answers.size()));
            ExtPersonType entry;
            console.input.readEntry(entry);
            std::string expected = prompts(at) + kEntryPrompts[at] + kNotOneWord +
                                   kEntryPrompts[at] + kEmpty + kEntryPrompts[at];
            for (std::size_t i = at + 1; i < kEntryPrompts.size(); ++i) {
                expected += kEntryPrompts[i];
            }
            EXPECT_EQ(console.out.str(), expected) << '"' << name << "\" at prompt " << at;
            EXPECT_EQ(recordOf(entry), kAnnRecord) << '"' << name << "\" at prompt " << at;
        }
    }

    // What is not white space is part of a word, and so is a byte-order
    // mark not in front.
    const std::string oneWordNames[] = {"O'Neil",
                                        "Anne-Marie",
                                        "Zo\xc3\xab",
                                        "A\0B"s,
                                        "a,b",
                                        "Ann\xEF\xBB\xBF",
                                        "\xEF\xBB"
                                        "Ann"};
    // The last name is split into two literals because A is a hex digit and would otherwise be
    // read as part of the \xBB escape.
    for (const std::string& name : oneWordNames) {
        std::vector<std::string> answers = kAnnAnswers;
        answers[0] = name;
        answers[1] = name;
        Console console(lines(answers, answers.size()));
        ExtPersonType entry;
        console.input.readEntry(entry);
        EXPECT_EQ(console.out.str(), prompts(kEntryPrompts.size())) << '"' << name << '"';
        EXPECT_EQ(entry.getFirstName(), name);
        EXPECT_EQ(entry.getLastName(), name);
    }
}

// Names lose the white space around them and the byte-order marks in front.
TEST(ConsoleEntry, NamesAreTrimmed) {
    // The UTF-8 byte-order mark. White space and marks in front go in whatever mixture they come,
    // and white space goes at the back. An incomplete mark, EF BB without BF, is ordinary text and
    // stays in the name.
    const std::string mark = "\xEF\xBB\xBF";
    const struct {
        std::string typed;
        std::string name;  // "": an empty answer, asked again
    } cases[] = {
        {"Grace ", "Grace"},
        {" Grace", "Grace"},
        {"\t\v\f\rGrace\r\f\v\t ", "Grace"},
        {mark + "Grace", "Grace"},
        {mark + " Grace\t", "Grace"},
        {" " + mark + mark + "Grace", "Grace"},
        {mark + "\xEF\xBB" + "Grace",
         "\xEF\xBB"
         "Grace"},
        {"   ", ""},
        {"\t\r\v\f ", ""},
        {mark, ""},
        {mark + " \t" + mark + " ", ""},
    };
    for (const std::size_t at : {std::size_t{0}, std::size_t{1}}) {
        for (const auto& c : cases) {
            SCOPED_TRACE('"' + testing::PrintToString(c.typed) + "\" at prompt " +
                         std::to_string(at));
            std::vector<std::string> answers = kAnnAnswers;
            answers[at] = c.typed;
            std::string expected = prompts(at + 1);
            if (c.name.empty()) {
                // The typed text is trimmed to nothing, so it is refused as empty and the question
                // needs a second answer. For "   " at prompt 0 the output starts with prompt 0,
                // the error line and prompt 0 again.
                answers.insert(answers.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                               kAnnAnswers[at]);
                expected += kEmpty + kEntryPrompts[at];
            }
            for (std::size_t i = at + 1; i < kEntryPrompts.size(); ++i) {
                expected += kEntryPrompts[i];
            }
            Console console(lines(answers, answers.size()));
            ExtPersonType entry;
            console.input.readEntry(entry);
            EXPECT_EQ(console.out.str(), expected);
            const std::string stored = c.name.empty() ? kAnnAnswers[at] : c.name;
            EXPECT_EQ(at == 0 ? entry.getFirstName() : entry.getLastName(), stored);
            // The other name must hold its own answer, which catches the two fields being swapped
            // or one being written twice.
            EXPECT_EQ(at == 0 ? entry.getLastName() : entry.getFirstName(), kAnnAnswers[1 - at]);
        }
    }
}

TEST(ConsoleEntry, EndOfInputAtAnyPromptThrows) {
    for (std::size_t answered = 0; answered < kEntryPrompts.size(); ++answered) {
        for (const bool lastLineEnded : {true, false}) {
            std::string input = lines(kAnnAnswers, answered);
            // With no answers given the input is empty, and pop_back on an empty string is
            // undefined.
            if (!lastLineEnded && !input.empty()) {
                input.pop_back();
            }
            Console console(input);
            ExtPersonType entry;
            EXPECT_EQ(noAnswerTo([&] { console.input.readEntry(entry); }), InputEvent::kEnd)
                << answered << " answers given";
            // Dropping the last line end changes nothing: the unfinished line still counts as an
            // answer, so the end is met at the same prompt either way.
            EXPECT_EQ(console.out.str(), prompts(answered + 1)) << answered << " answers given";
        }
    }
    // All eleven answers, the last without its line end: the entry is whole.
    std::string input = lines(kAnnAnswers, kAnnAnswers.size());
    input.pop_back();
    Console console(input);
    ExtPersonType entry;
    console.input.readEntry(entry);
    EXPECT_EQ(recordOf(entry), kAnnRecord);
}

TEST(ConsoleEntry, AddressAndDateOnTheirOwn) {
    Console console("Elm Road\nOakdale\nCA\n987\n13\n0\n-5\n");
    AddressType address("w", "x", "y", "z");
    DateType date(1, 2, 3);
    console.input.readAddress(address);
    console.input.readDate(date);
    // The first nine prompts without the two for the names, which leaves four for the address and
    // three for the date. Both objects start with other values, so the checks below also show that
    // they are overwritten.
    EXPECT_EQ(console.out.str(),
              prompts(9).substr(kEntryPrompts[0].size() + kEntryPrompts[1].size()));
    EXPECT_EQ(address.toString(), "Elm Road\nOakdale, CA, 987");
    EXPECT_EQ(date.toString(), "13/0/-5");
}

// An input that gives one line per read and notes, at each read, what the
// output has flushed so far.
class WatchedInput : public std::streambuf {
public:
    // Keeps a reference to the flushed text, not a copy, so that later reads see what has been
    // added. The string must outlive this object.
    WatchedInput(std::vector<std::string> lines, const std::string& flushed)
        : lines_(std::move(lines)), flushed_(flushed) {}
    const std::vector<std::string>& seen() const { return seen_; }

protected:
    // Notes the output before handing out the next line, or before reporting the end. The get area
    // holds one line at a time, which forces the reader back here for the next one. A line must
    // not be empty, since its first character is the return value; the "\n" at its end sees to
    // that.
    int_type underflow() override {
        seen_.push_back(flushed_);
        if (next_ == lines_.size()) {
            return traits_type::eof();
        }
        current_ = lines_[next_++];
        setg(current_.data(), current_.data(), current_.data() + current_.size());
        return traits_type::to_int_type(current_[0]);
    }

private:
    std::vector<std::string> lines_;
    const std::string& flushed_;
    std::size_t next_ = 0;
    std::string current_;
    std::vector<std::string> seen_;
};

// An output that holds what is written until it is flushed.
class HeldOutput : public std::streambuf {
public:
    const std::string& flushed() const { return flushed_; }

protected:
    // No put area is ever set, so single characters arrive here and longer runs in xsputn; both go
    // to held_. not_eof makes the result count as success even when c is the end-of-file value.
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            held_.push_back(traits_type::to_char_type(c));
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* data, std::streamsize size) override {
        held_.append(data, static_cast<std::size_t>(size));
        return size;
    }
    // Reached when the stream is flushed, and the only place where text moves from held_ to
    // flushed_. A prompt written without a flush therefore stays out of the watcher's sight.
    int sync() override {
        flushed_ += held_;
        held_.clear();
        return 0;
    }

private:
    std::string held_;
    std::string flushed_;
};

TEST(ConsoleOutput, EveryPromptIsFlushedBeforeTheRead) {
    // Declared before the input that watches it, because WatchedInput refers to the string inside.
    HeldOutput held;
    WatchedInput watched({"x\n", "2\n", "\n", "Elm\n"}, held.flushed());
    std::istream in(&watched);
    std::ostream out(&held);
    StreamLineSource lines(in, out);
    ConsoleInput input(lines, out);
    EXPECT_EQ(input.readMenuOption(), 2);
    EXPECT_EQ(input.readLine("Enter street: "), "Elm");
    EXPECT_EQ(noAnswerTo([&] { input.readLine("Enter city: "); }), InputEvent::kEnd);
    // Five reads: four lines and the end. Each entry holds all the output up to that read, so the
    // error line for "x" appears from the second on, flushed together with the repeated prompt.
    EXPECT_EQ(watched.seen(), (std::vector<std::string>{
                                  kMenu + kOption,
                                  kMenu + kOption + kNotNumber + kOption,
                                  kMenu + kOption + kNotNumber + kOption + "Enter street: ",
                                  kMenu + kOption + kNotNumber + kOption +
                                      "Enter street: " + kEmpty + "Enter street: ",
                                  kMenu + kOption + kNotNumber + kOption +
                                      "Enter street: " + kEmpty + "Enter street: Enter city: ",
                              }));
}

}  // namespace
