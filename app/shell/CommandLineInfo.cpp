/*
 * Turns the program's arguments into one action and at most one document path. SwitchOf recognises
 * switches against a fixed table. Parse lets the first recognised switch set the action, and the
 * first other non-empty argument names the document.
 */
#include "app/shell/CommandLineInfo.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string_view>

namespace {

struct KnownSwitch {
    std::string_view name;
    CommandLineInfo::Action action;
};

constexpr KnownSwitch kSwitches[] = {
    {"embedding", CommandLineInfo::Action::ExitAtOnce},
    {"automation", CommandLineInfo::Action::ExitAtOnce},
    {"register", CommandLineInfo::Action::RegisterFileType},
    {"regserver", CommandLineInfo::Action::RegisterFileType},
    {"unregister", CommandLineInfo::Action::UnregisterFileType},
    {"unregserver", CommandLineInfo::Action::UnregisterFileType},
    {"p", CommandLineInfo::Action::Unsupported},
    {"pt", CommandLineInfo::Action::Unsupported},
    {"dde", CommandLineInfo::Action::Unsupported},
};

std::optional<CommandLineInfo::Action> SwitchOf(const std::string& argument) {
    // A lone "-" or "/" is too short to be a switch and passes on as a file name; "/Register" is
    // lowered to "register" and matches.
    if (argument.size() < 2 || (argument[0] != '-' && argument[0] != '/')) {
        return std::nullopt;
    }
    std::string name = argument.substr(1);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const KnownSwitch& known : kSwitches) {
        if (known.name == name) {
            return known.action;
        }
    }
    // An unknown name after a slash, such as "/home/a.dki", is no switch, so the caller treats it
    // as a path.
    return std::nullopt;
}

} // namespace

CommandLineInfo CommandLineInfo::Parse(const std::vector<std::string>& arguments,
                                       const std::string& currentFolder) {
    CommandLineInfo info;
    for (const std::string& argument : arguments) {
        if (const auto action = SwitchOf(argument)) {
            // The first switch that changes what the program does decides; later ones are ignored.
            if (info.action == Action::Run) {
                // With "-register -p", the action stays RegisterFileType and unsupported stays
                // empty.
                info.action = *action;
                if (*action == Action::Unsupported) {
                    info.unsupported = argument;
                }
            }
        } else if (info.document.empty() && !argument.empty()) {
            const std::filesystem::path path(argument);
            // A relative name is joined to currentFolder and normalised: "../b.dki" from "/tmp/x"
            // gives "/tmp/b.dki".
            info.document = (path.is_absolute() ? path : std::filesystem::path(currentFolder) / path)
                                .lexically_normal()
                                .string();
        }
    }
    return info;
}
