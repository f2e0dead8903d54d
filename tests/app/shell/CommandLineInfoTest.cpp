/*
 * Checks that CommandLineInfo::Parse turns the arguments into an action, a document made absolute
 * against the given working directory with "." and ".." resolved, and the switch it cannot serve.
 * Each case parses against "/work/dir", so "../up/./x.DKI" must come out as "/work/up/x.DKI", and
 * "-foo", matching no switch, becomes a document.
 */
#include "app/shell/CommandLineInfo.h"

#include <gtest/gtest.h>

namespace {

using Action = CommandLineInfo::Action;

TEST(CommandLineInfoTest, SwitchesInAnyCaseAndDocumentsMadeAbsolute) {
    const struct {
        std::vector<std::string> arguments;
        Action action;
        std::string document;
        // The switch that yields Action::Unsupported; empty otherwise, and document stays empty
        // when no argument is taken as one.
        std::string unsupported;
    } cases[] = {
        {{}, Action::Run, "", ""},
        {{"Demo.DKI"}, Action::Run, "/work/dir/Demo.DKI", ""},
        {{"../up/./x.DKI"}, Action::Run, "/work/up/x.DKI", ""},
        // A path that starts like a switch stays a path.
        {{"/home/user/a.DKI"}, Action::Run, "/home/user/a.DKI", ""},
        {{"/p"}, Action::Unsupported, "", "/p"},
        {{"-foo"}, Action::Run, "/work/dir/-foo", ""},
        {{"first.DKI", "second.DKI"}, Action::Run, "/work/dir/first.DKI", ""},
        {{"-Embedding"}, Action::ExitAtOnce, "", ""},
        {{"/AUTOMATION"}, Action::ExitAtOnce, "", ""},
        {{"/Register"}, Action::RegisterFileType, "", ""},
        {{"-regserver"}, Action::RegisterFileType, "", ""},
        {{"/Unregister"}, Action::UnregisterFileType, "", ""},
        {{"-UnRegServer"}, Action::UnregisterFileType, "", ""},
        {{"/p", "x.DKI"}, Action::Unsupported, "/work/dir/x.DKI", "/p"},
        {{"-PT", "x.DKI", "printer"}, Action::Unsupported, "/work/dir/x.DKI", "-PT"},
        {{"/dde"}, Action::Unsupported, "", "/dde"},
        // The first switch decides.
        {{"/Register", "/Unregister"}, Action::RegisterFileType, "", ""},
        {{"-", "/"}, Action::Run, "/work/dir/-", ""},
    };
    for (const auto& c : cases) {
        const CommandLineInfo info = CommandLineInfo::Parse(c.arguments, "/work/dir");
        // Failures name only the first argument, which in every case but "x.DKI" after a switch
        // identifies it.
        const std::string shown = c.arguments.empty() ? "(none)" : c.arguments.front();
        EXPECT_EQ(info.action, c.action) << shown;
        EXPECT_EQ(info.document, c.document) << shown;
        EXPECT_EQ(info.unsupported, c.unsupported) << shown;
    }
}

} // namespace
