#include "http/UrlUtil.h"

#include <gtest/gtest.h>

using namespace zuneigo;

TEST(SplitUrl, AddressesIntoSixParts)
{
    // expected: proto|user|pass|host|port|path
    const std::pair<std::string, std::string> cases[] = {
        {"http://joe:secret@www.example.org:8080/kelto/addkelto.cgi?T1=a&T2=b#top",
         "http|joe|secret|www.example.org|8080|/kelto/addkelto.cgi?T1=a&T2=b#top"},
        // absent port and path stay empty
        {"http://host", "http|||host||"},
        {"http://host:81", "http|||host|81|"},
        {"http://host/", "http|||host||/"},
        {"", "|||||"},
        // proxy texts without a scheme; the port stays text, unchecked
        {"proxy:3128", "|||proxy|3128|"},
        {"proxy", "|||proxy||"},
        {"10.0.0.1:", "|||10.0.0.1||"},
        {"proxy:http", "|||proxy|http|"},
        // a leading slash means http and a bare path; the first "://" anywhere counts
        {"/docs/index.htm", "http|||||/docs/index.htm"},
        {"/", "http|||||"},
        {"//host/x", "http|||||/host/x"},
        {"/a?b=http://c/d", "/a?b=http|||c||/d"},
        // "http:" without slashes
        {"http:/x", "http|||||/x"},
        {"HTTP:foo", "http|||||foo"},
        {"http:", "http|||||"},
        {"http:a/b", "http|||||/b"},
        // mailto: the mailbox is the user, the domain the host
        {"mailto:kontakt@example.org", "mailto|kontakt||example.org||"},
        {"MailTo:a@b", "mailto|a||b||"},
        // other schemes are kept as written
        {"HTTP://Host/x", "HTTP|||Host||/x"},
        {"ftp://h/f", "ftp|||h||/f"},
        {"://h/f", "|||h||/f"},
        // the password keeps every colon after the first; the host starts after the last at sign
        {"http://u:p:q@h:1/", "http|u|p:q|h|1|/"},
        {"http://a@b@h/", "http|a@b||h||/"},
        {"http://a@b:pw@h:99/p", "http|a@b|pw|h|99|/p"},
        // an at sign after every colon: no port, the colon belongs to the credentials
        {"http://u:p@h/", "http|u|p|h||/"},
        {"http://u@h:8", "http|u||h|8|"},
        {"http://@h", "http|||h||"}};
    for (const auto& [url, want] : cases) {
        const UrlParts p = SplitUrl(url);
        EXPECT_EQ(p.proto + "|" + p.user + "|" + p.pass + "|" + p.host + "|" + p.port + "|" + p.path, want) << url;
    }
    // the six-text form overwrites its arguments
    std::string proto = "x", user = "x", pass = "x", host = "x", port = "x", path = "x";
    SplitUrl("h:1", proto, user, pass, host, port, path);
    EXPECT_EQ(proto + "|" + user + "|" + pass + "|" + host + "|" + port + "|" + path, "|||h|1|");
}

TEST(FindNth, CountsOverlappingHitsAndFindsTheLast)
{
    EXPECT_EQ(FindNth(".", "a.b.c", -1), 4u);
    EXPECT_EQ(FindNth(".", "a.b.c", 1), 2u);
    EXPECT_EQ(FindNth(".", "a.b.c", 2), 4u);
    EXPECT_GT(FindNth(".", "a.b.c", 3), 5u);
    EXPECT_EQ(FindNth("aa", "aaaa", 3), 3u);
    EXPECT_EQ(FindNth("aa", "aaaa", -1), 3u);
    EXPECT_EQ(FindNth("/", "abc", -1), 0u);
    EXPECT_EQ(FindNth(".", "a.b", 0), 0u);
    EXPECT_GT(FindNth("", "abc", 1), 3u);
    EXPECT_EQ(FindNth("", "abc", -1), 0u);
}

TEST(SetDocExtension, ReplacesTheLastExtensionOrAppendsOne)
{
    const std::pair<std::string, std::string> cases[] = {
        {"setup.exe", "setup.htm"}, {"a.b.exe", "a.b.htm"}, {"readme", "readme.htm"}, {"x.", "x.htm"}, {"", ".htm"}, {".profile", ".htm"}};
    for (const auto& [in, out] : cases) {
        std::string name = in;
        SetDocExtension(name, "htm");
        EXPECT_EQ(name, out) << in;
    }
}
