// Which addresses the BBS browser pane keeps, hands to the user's browser or refuses, for the default setting
// and one with a path and a port.
#include "host/navigation_policy.h"

#include <gtest/gtest.h>

namespace twk {
namespace {

constexpr Navigation S = Navigation::Stay, H = Navigation::HandToSystem, R = Navigation::Refuse;

TEST(NavigationPolicy, KeepsOnlyTheHostsServerAndRefusesWhatCouldBeReadTwoWays) {
    const char* const def = "http://127.0.0.1:7744/";
    const char* const bbs = "http://localhost:8080/bbs";  // no trailing "/"
    struct Case {
        const char *localHost, *address;
        Navigation expected;
    } cases[] = {
        // The host's own pages.
        {def, "http://127.0.0.1:7744/5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A", S},
        {def, "http://127.0.0.1:7744/", S},
        {def, "http://127.0.0.1:7744", S},
        {def, "HTTP://127.0.0.1:7744/x?q=%41%2e%2e#top", S},  // escapes after the path are the page's own
        {bbs, "http://LOCALHOST:8080/bbs/thread", S},
        {bbs, "http://localhost:8080/bbs/", S},
        {"http://127.0.0.1/", "http://127.0.0.1:80/a", S},
        {"https://[::1]:7744/", "https://[::1]:7744/a", S},
        // The same server outside the setting's path, other servers, look-alikes: the user's browser.
        {bbs, "http://localhost:8080/bbs", H},
        {bbs, "http://localhost:8080/bbsx/a", H},
        {bbs, "http://localhost:8080/", H},
        {"http://localhost:8080/", "http://localhost:80801/", R},  // no such port
        {"http://localhost:8080/", "http://localhost:8081/", H},
        {"http://localhost:8080/", "http://localhost.evil.example:8080/", H},
        {def, "https://127.0.0.1:7744/a", H},
        {def, "http://127.0.0.2:7744/a", H},
        {def, "http://example.com/", H},
        {def, "HTTPS://Example.com/a/../b", H},
        {def, "http://evil.example/%2e%2e/127.0.0.1:7744/", H},
        // Ambiguous on the host's server, hidden authorities, bad ports: nowhere.
        {def, "http://127.0.0.1:7744/a/../../etc", R},
        {def, "http://127.0.0.1:7744/./a", R},
        {def, "http://127.0.0.1:7744/%2e%2e/a", R},
        {def, "http://127.0.0.1:7744/a%2Fb", R},
        {def, "http://127.0.0.1:7744@evil.example/", R},
        {def, "http://user@127.0.0.1:7744/", R},
        {def, "http://127.0.0.1%3a7744/", R},
        {def, "http://127.0.0.1:7744.evil.example/", R},
        {def, "http://127.0.0.1:/", R},
        {def, "http://127.0.0.1:0/", R},
        {def, "http://127.0.0.1:7744\\@evil.example/", R},
        {def, "http:\\\\127.0.0.1:7744/", R},
        {def, "http:127.0.0.1:7744/", R},
        {def, "http:///a", R},
        {def, "//127.0.0.1:7744/", R},
        {def, "5A5A5A5A", R},
        {def, "", R},
        // Whitespace, controls and bytes beyond ASCII anywhere.
        {def, " http://127.0.0.1:7744/a", R},
        {def, "http://127.0.0.1:7744/a b", R},
        {def, "http://127.0.0.1:7744/a\tb", R},
        {def, "http://127.0.0.1:7744/a\x7f", R},
        {def, "http://127.0.0.1:7744/\xe3\x81\x82", R},
        {def, "http://ex\xc3\xa4mple.com/", R},
        // Other schemes go nowhere, whatever they name.
        {def, "javascript:alert(1)", R},
        {def, "JavaScript://127.0.0.1:7744/%0aalert(1)", R},
        {def, "file:///C:/Windows/win.ini", R},
        {def, "about:blank", R},
        {def, "mailto:a@example.com", R},
        {def, "ftp://127.0.0.1:7744/", R},
        {def, "res://ieframe.dll/navcancl.htm", R},
        // A setting that is no plain http address keeps every page out of the pane.
        {"", "http://127.0.0.1:7744/a", H},
        {"", "5A5A", R},
        {"127.0.0.1:7744", "http://127.0.0.1:7744/a", H},
        {"http://127.0.0.1:7744/a/../", "http://127.0.0.1:7744/a/", H},
        {"http://127.0.0.1:7744/?x", "http://127.0.0.1:7744/a", H},
        {"http://127.0.0.1:7744/ ", "http://127.0.0.1:7744/a", H},
    };
    for (const Case& c : cases)
        EXPECT_EQ(navigationFor(c.localHost, c.address), c.expected) << c.localHost << " | " << c.address;
}

}  // namespace
}  // namespace twk
