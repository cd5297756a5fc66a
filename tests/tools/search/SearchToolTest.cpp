// zuneigo-search as a script uses it: the crafted searches, exit codes, and the database
// fetched over HTTP as the window fetches it.
#include "SearchCases.h"
#include "tests/http/HttpPeers.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

using namespace zuneigo::test;

namespace {

struct SearchRun {
    int status = -1;
    std::string out;
    std::string err;
};

SearchRun Search(const std::vector<std::string>& args)
{
    TempDir dir;
    std::string cmd = BinDir() + "/zuneigo-search";
    for (const auto& a : args)
        cmd += " '" + a + "'";
    cmd += " >" + dir.File("out") + " 2>" + dir.File("err") + " </dev/null";
    const int rc = std::system(cmd.c_str());
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, ReadFile(dir.File("out")), ReadFile(dir.File("err"))};
}

std::vector<std::string> FirstCells(const std::string& out)
{
    std::vector<std::string> names;
    for (std::size_t p = 0; p < out.size(); p = out.find('\n', p) + 1)
        names.push_back(out.substr(p, out.find('\t', p) - p));
    return names;
}

std::string LastLine(const std::string& text)
{
    const std::string body = text.substr(0, text.size() - 1);
    return body.substr(body.rfind('\n') + 1);
}

std::string Done(std::size_t n)
{
    return "Die Suche wurde beendet. Es wurden " + std::to_string(n) + " passende Anzeigen gefunden.";
}

} // namespace

TEST(SearchTool, CraftedSearches)
{
    TempDir dir;
    WriteFile(dir.File("ads.txt"), SearchCaseDatabase());
    for (const SearchCase& c : SearchCases) {
        const SearchRun r = Search({"--i-am", c.isMan ? "m" : "w", "--seeking", c.seeksMan ? "m" : "w", "--from-age",
                                    c.vonAge, "--to-age", c.bisAge, "--radius", c.umKreis, "--at",
                                    std::to_string(c.x) + "," + std::to_string(c.y), dir.File("ads.txt")});
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(FirstCells(r.out), c.names) << c.what;
        EXPECT_EQ(LastLine(r.err), Done(c.names.size())) << c.what;
    }
    // Defaults are the search tab's; every cell in column order, in UTF-8.
    const SearchRun r = Search({dir.File("ads.txt")});
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1),
              "W20\t20\t170\t60\t0\tTitel W20\tkurz\tgr\xC3\xBCn\tLesen\tk@x.de\t136\t120\n");
}

TEST(SearchTool, ExitStatus)
{
    TempDir dir;
    WriteFile(dir.File("ads.txt"), SearchCaseDatabase());
    const std::string ads = dir.File("ads.txt");
    const struct {
        std::vector<std::string> args;
        int status;
    } rows[] = {
        {{"--help"}, 0},
        {{"--from-age", "1", "--to-age", "200", "--radius", "0", ads}, 0},
        {{"--radius", "1000", ads}, 0},
        {{}, 2},
        {{"--from-age", "0", ads}, 2},
        {{"--to-age", "201", ads}, 2},
        {{"--radius", "-1", ads}, 2},
        {{"--radius", "1001", ads}, 2},
        {{"--radius", "15x", ads}, 2},
        {{"--i-am", "x", ads}, 2},
        {{"--at", "136", ads}, 2},
        {{"--bogus", "1", ads}, 2},
        {{ads, ads}, 2},
        {{"--radius"}, 2},
        {{dir.File("missing.txt")}, 3},
        {{dir.Path()}, 3},
        {{"http://127.0.0.1:" + std::to_string(FreeTcpPort()) + "/kelto/kelto.txt"}, 1},
    };
    for (const auto& row : rows) {
        const SearchRun r = Search(row.args);
        EXPECT_EQ(r.status, row.status) << (row.args.empty() ? "" : row.args[0]) << ": " << r.err;
        if (row.status == 2) {
            EXPECT_NE(r.err.find("Usage: zuneigo-search"), std::string::npos);
        }
    }
}

TEST(SearchTool, FetchesWithTheClientsCredentialsDirectAndThroughAProxy)
{
    const std::string ok = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + SearchCaseDatabase();
    ScriptedPeer server({{Recv(), Send(ok)}});
    ScriptedPeer proxy({{Recv(), Send(ok)}});
    ScriptedPeer missing({{Recv(), Send("HTTP/1.0 404 Not Found\r\n\r\ngone")}});

    SearchRun r = Search({server.Url("/kelto/kelto.txt")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(FirstCells(r.out), SearchCases[0].names);
    EXPECT_NE(server.Captured().find("Authorization: Basic bm9tZW46Y29yYXpvbg==\r\n"), std::string::npos);
    EXPECT_NE(server.Captured().find("User-Agent: Mozilla/3.0 (compatible)\r\n"), std::string::npos);

    r = Search({"--proxy", "127.0.0.1:" + std::to_string(proxy.Port()), "http://service.invalid/kelto/kelto.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(proxy.Captured().rfind("GET http://service.invalid/kelto/kelto.txt HTTP/1.0\r\n", 0), 0u);

    r = Search({missing.Url("/kelto/kelto.txt")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "zuneigo-search: Not Found\n");
}
