// ConsoleInput over a line source such as the terminal's: the same checks,
// error lines and questions again as over the lines of piped input, the
// prompt handed to the source, and the caller's completion candidates
// passed through.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/ConsoleInput.h"
#include "console/LineSource.h"
#include "records/ExtPersonType.h"

using namespace addressbook;

namespace {

// Answers from a list. Each prompt goes to `out`, where a terminal would
// show it, so that the console text can be set beside that of piped input.
class ScriptedLines : public LineSource {
public:
    ScriptedLines(std::vector<std::string> answers, std::ostream& out)
        : answers_(std::move(answers)), out_(out) {}

    Answer readLine(const std::string& prompt, const Completer& complete) override {
        prompts.push_back(prompt);
        completers.push_back(static_cast<bool>(complete));
        if (complete) {
            offered = complete("");
        }
        out_ << prompt;
        if (next_ == answers_.size()) {
            return {.event = InputEvent::kEnd};
        }
        return {.line = answers_[next_++]};
    }

    std::vector<std::string> prompts;
    std::vector<bool> completers;  // whether each prompt had candidates
    std::vector<std::string> offered;

private:
    std::vector<std::string> answers_;
    std::size_t next_ = 0;
    std::ostream& out_;
};

std::string joined(const std::vector<std::string>& answers) {
    std::string text;
    for (const std::string& answer : answers) {
        text += answer + "\n";
    }
    return text;
}

// What one whole question gives on either path.
struct Outcome {
    std::string console;  // the menu, prompts and error lines
    std::string result;   // the value read, or "<ended>"
    bool operator==(const Outcome&) const = default;
};

// What `read` gives from `input`, which writes to `out`.
template <typename Read>
Outcome outcomeOf(ConsoleInput& input, const std::ostringstream& out, Read&& read) {
    Outcome outcome;
    try {
        outcome.result = read(input);
    } catch (const NoAnswer& unanswered) {
        EXPECT_EQ(unanswered.event(), InputEvent::kEnd);
        outcome.result = "<ended>";
    }
    outcome.console = out.str();
    return outcome;
}

template <typename Read>
Outcome viaSource(const std::vector<std::string>& answers, Read&& read) {
    std::ostringstream out;
    ScriptedLines lines(answers, out);
    ConsoleInput input(lines, out);
    return outcomeOf(input, out, read);
}

template <typename Read>
Outcome viaStream(const std::vector<std::string>& answers, Read&& read) {
    std::istringstream in(joined(answers));
    std::ostringstream out;
    StreamLineSource lines(in, out);
    ConsoleInput input(lines, out);
    return outcomeOf(input, out, read);
}

TEST(ConsoleOverLineSource, ChecksAndAsksAgainExactlyAsForPipedInput) {
    const auto line = [](ConsoleInput& in) { return in.readLine("Enter city: "); };
    const auto number = [](ConsoleInput& in) {
        return std::to_string(in.readInteger("Enter year of birth: "));
    };
    const auto option = [](ConsoleInput& in) { return std::to_string(in.readMenuOption()); };
    const auto entry = [](ConsoleInput& in) {
        ExtPersonType scratch;
        in.readEntry(scratch);
        std::ostringstream record;
        scratch.print(record);
        return record.str();
    };
    using Answers = std::vector<std::string>;
    const struct {
        const char* what;
        std::function<std::string(ConsoleInput&)> read;
        Answers answers;
    } cases[] = {
        {"text", line, {"", "", "  Oak dale "}},
        {"text, then the end", line, {""}},
        {"number", number, {"", "  ", "x1", "-", "2147483648", " -12abc"}},
        {"number, then the end", number, {"abc"}},
        {"menu", option, {"", "nine", "9"}},
        {"entry",
         entry,
         {"Ann Marie", "Ann", "", "Lee", "Elm Road", "Oakdale", "CA", "987", "July", "7", "4",
          "1990", "555-0101", "", "friend"}},
        {"entry, ended inside", entry, {"Ann", "Lee", "Elm Road"}},
    };
    for (const auto& c : cases) {
        const Outcome piped = viaStream(c.answers, c.read);
        const Outcome typed = viaSource(c.answers, c.read);
        EXPECT_EQ(typed, piped) << c.what << "\nterminal:\n"
                                << typed.console << "\npiped:\n"
                                << piped.console;
    }
}

TEST(ConsoleOverLineSource, HandsThePromptToTheSourceAndCompletesOnlyWhereAsked) {
    std::ostringstream out;
    ScriptedLines lines({"", "Lee", "x", "3"}, out);
    ConsoleInput input(lines, out);
    const Completer names = [](std::string_view prefix) {
        return std::vector<std::string>{std::string(prefix) + "Lee"};
    };
    EXPECT_EQ(input.readLine("Enter lastname: ", names), "Lee");
    EXPECT_EQ(input.readInteger("Option: "), 3);
    EXPECT_EQ(lines.prompts, (std::vector<std::string>{
                                 "Enter lastname: ", "Enter lastname: ", "Option: ", "Option: "}));
    // The candidates stay with their question when it is asked again.
    EXPECT_EQ(lines.completers, (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(lines.offered, std::vector<std::string>{"Lee"});
    // Each prompt shown once per question, by the source alone.
    EXPECT_EQ(out.str(),
              "Enter lastname: Error: Enter a value.\nEnter lastname: Option: "
              "Error: Value should be a number.\nOption: ");
}

}  // namespace
