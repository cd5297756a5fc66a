#include "http/UrlUtil.h"

#include <gtest/gtest.h>

using namespace zuneigo;

namespace {
std::string Parts(std::string_view url)
{
    const UrlParts p = SplitUrl(url);
    return p.proto + "|" + p.user + "|" + p.pass + "|" + p.host + "|" + p.port + "|" + p.path;
}
} // namespace

TEST(SplitUrl, FullAddressGivesAllSixPartsAndKeepsQueryInPath)
{
    EXPECT_EQ(Parts("http://joe:secret@www.example.org:8080/kelto/addkelto.cgi?T1=a&T2=b#top"),
              "http|joe|secret|www.example.org|8080|/kelto/addkelto.cgi?T1=a&T2=b#top");
}

TEST(SplitUrl, AbsentPortAndPathStayEmpty)
{
    EXPECT_EQ(Parts("http://host"), "http|||host||");
    EXPECT_EQ(Parts("http://host:81"), "http|||host|81|");
    EXPECT_EQ(Parts("http://host/"), "http|||host||/");
    EXPECT_EQ(Parts(""), "|||||");
}

TEST(SplitUrl, ProxyTextsWithoutScheme)
{
    EXPECT_EQ(Parts("proxy:3128"), "|||proxy|3128|");
    EXPECT_EQ(Parts("proxy"), "|||proxy||");
    EXPECT_EQ(Parts("10.0.0.1:"), "|||10.0.0.1||"); // port stays text, unchecked
    EXPECT_EQ(Parts("proxy:http"), "|||proxy|http|");
}

TEST(SplitUrl, LeadingSlashMeansHttpAndABarePath)
{
    EXPECT_EQ(Parts("/docs/index.htm"), "http|||||/docs/index.htm");
    EXPECT_EQ(Parts("/"), "http|||||");
    EXPECT_EQ(Parts("//host/x"), "http|||||/host/x");
    EXPECT_EQ(Parts("/a?b=http://c/d"), "/a?b=http|||c||/d"); // the first "://" anywhere counts
}

TEST(SplitUrl, HttpColonWithoutSlashes)
{
    EXPECT_EQ(Parts("http:/x"), "http|||||/x");
    EXPECT_EQ(Parts("HTTP:foo"), "http|||||foo");
    EXPECT_EQ(Parts("http:"), "http|||||");
    EXPECT_EQ(Parts("http:a/b"), "http|||||/b");
}

TEST(SplitUrl, MailtoGivesMailboxAsUserAndDomainAsHost)
{
    EXPECT_EQ(Parts("mailto:kontakt@example.org"), "mailto|kontakt||example.org||");
    EXPECT_EQ(Parts("MailTo:a@b"), "mailto|a||b||");
}

TEST(SplitUrl, SchemeKeptAsWritten)
{
    EXPECT_EQ(Parts("HTTP://Host/x"), "HTTP|||Host||/x");
    EXPECT_EQ(Parts("ftp://h/f"), "ftp|||h||/f");
    EXPECT_EQ(Parts("://h/f"), "|||h||/f");
}

TEST(SplitUrl, ColonsAndAtSignsInTheAuthority)
{
    // the password keeps every colon after the first
    EXPECT_EQ(Parts("http://u:p:q@h:1/"), "http|u|p:q|h|1|/");
    // the host starts after the last at sign; the user keeps the earlier ones
    EXPECT_EQ(Parts("http://a@b@h/"), "http|a@b||h||/");
    EXPECT_EQ(Parts("http://a@b:pw@h:99/p"), "http|a@b|pw|h|99|/p");
    // at sign after every colon: no port, the colon belongs to the credentials
    EXPECT_EQ(Parts("http://u:p@h/"), "http|u|p|h||/");
    EXPECT_EQ(Parts("http://u@h:8"), "http|u||h|8|");
    EXPECT_EQ(Parts("http://@h"), "http|||h||");
}

TEST(SplitUrl, SixTextOverloadOverwritesItsArguments)
{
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
        {"setup.exe", "setup.htm"}, {"a.b.exe", "a.b.htm"}, {"readme", "readme.htm"},
        {"x.", "x.htm"},            {"", ".htm"},           {".profile", ".htm"},
    };
    for (const auto& [in, out] : cases) {
        std::string name = in;
        SetDocExtension(name, "htm");
        EXPECT_EQ(name, out) << in;
    }
}
