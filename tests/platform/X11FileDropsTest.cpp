// The uri list of a drag from another program becomes local paths: only
// file URIs of this machine, well-formed, in their order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/x11/X11FileDrops.h"

namespace {

struct UriListCase {
    const char* list;
    std::vector<std::wstring> paths;
};

TEST(X11FileDropsTest, UriListGivesTheLocalPathsInOrder) {
    const UriListCase cases[] = {
        {"file:///tmp/a.png\r\nfile:///tmp/b.txt\r\n", {L"/tmp/a.png", L"/tmp/b.txt"}},
        {"file:///tmp/a.png\nfile:/tmp/b", {L"/tmp/a.png", L"/tmp/b"}},  // LF alone; no authority
        {"# comment\r\n\r\nfile:///x", {L"/x"}},
        {"FILE://localhost/tmp/%E8%B3%87%E6%96%99%20x.png", {L"/tmp/資料 x.png"}},
        {"file://desk7/home/a\r\nfile://other/home/b", {L"/home/a"}},  // another machine's file
        {"http://example.invalid/a.png\r\nsmb://host/share", {}},
        {"file:///tmp/bad%2", {}},       // cut escape
        {"file:///tmp/bad%zz", {}},      // not hexadecimal
        {"file:///tmp/nul%00.png", {}},  // NUL would cut the path
        {"file:///tmp/%FF%FE", {}},      // not UTF-8
        {"file://", {}},
        {"file:relative/path", {}},
        {"file:///tmp/a?query", {}},
        {"", {}},
    };
    for (const UriListCase& one : cases) {
        EXPECT_EQ(platform::PathsFromUriList(one.list, "desk7"), one.paths) << one.list;
    }
}

}  // namespace
