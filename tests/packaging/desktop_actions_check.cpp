// Checks the desktop entry's launcher actions against the tray's table: the
// entry is D-Bus activatable, lists one action per tray item in menu order,
// and names each with the item's text. The texts live in the table; the
// entry, which the desktop reads as a plain file, has to agree with it.
//
// Usage: desktop_actions_check DESKTOP_ENTRY
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "ixel/tray_menu.hpp"

namespace {

using Groups = std::map<std::string, std::map<std::string, std::string>>;

Groups read_groups(const char* path) {
    Groups groups;
    std::ifstream in(path);
    std::string line;
    std::string group;
    while (std::getline(in, line)) {
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            group = line.substr(1, line.size() - 2);
            groups[group];
            continue;
        }
        const auto equals = line.find('=');
        if (equals != std::string::npos) groups[group][line.substr(0, equals)] = line.substr(equals + 1);
    }
    return groups;
}

int failed = 0;

void check(const std::string& name, const std::string& actual, const std::string& expected) {
    if (actual == expected) {
        std::printf("PASS %s\n", name.c_str());
    } else {
        std::printf("FAIL %s: got '%s', expected '%s'\n", name.c_str(), actual.c_str(), expected.c_str());
        failed = 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DESKTOP_ENTRY\n", argv[0]);
        return 2;
    }
    Groups groups = read_groups(argv[1]);
    auto& entry = groups["Desktop Entry"];
    check("D-Bus activatable", entry["DBusActivatable"], "true");

    std::string ids;
    for (const auto& item : ixel::kTrayMenu) ids += std::string(item.id) + ";";
    check("actions in the tray's order", entry["Actions"], ids);
    for (const auto& item : ixel::kTrayMenu) {
        const std::string group = "Desktop Action " + std::string(item.id);
        check(group + " name", groups[group]["Name"], std::string(item.label));
        // Launchers that do not activate over D-Bus start the program, which
        // then hands over to the running copy.
        check(group + " exec", groups[group]["Exec"], entry["Exec"]);
    }
    std::size_t action_groups = 0;
    for (const auto& [name, keys] : groups) action_groups += name.rfind("Desktop Action ", 0) == 0 ? 1 : 0;
    check("no other action groups", std::to_string(action_groups), std::to_string(ixel::kTrayMenu.size()));
    return failed;
}
