// zuneigo-search as a script uses it: the crafted searches, exit codes, and the database
// fetched over HTTP as the window fetches it.
#include "SearchCases.h"
#include "tests/http/HttpPeers.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

using namespace zuneigo::test;

namespace {

struct SearchRun {
    int status;
    std::string out, err, first; // first: the first cell of each output line
};

SearchRun Search(const std::vector<std::string>& args)
{
    TempDir dir;
    std::string cmd = BinDir() + "/zuneigo-search";
    for (const auto& a : args)
        cmd += " '" + a + "'";
    const int rc = std::system((cmd + " >" + dir.File("out") + " 2>" + dir.File("err") + " </dev/null").c_str());
    SearchRun r{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, ReadFile(dir.File("out")), ReadFile(dir.File("err")), ""};
    for (std::size_t p = 0; p < r.out.size(); p = r.out.find('\n', p) + 1)
        r.first += r.out.substr(p, r.out.find('\t', p) - p) + " ";
    return r;
}

std::string Joined(const std::vector<std::string>& cells, const char* separator)
{
    std::string out;
    for (const auto& c : cells)
        out += c + separator;
    return out;
}

} // namespace

TEST(SearchTool, CraftedSearches)
{
    TempDir dir;
    const std::string ads = dir.File("ads.txt");
    WriteFile(ads, SearchCaseDatabase());
    for (const SearchCase& c : SearchCases) {
        const SearchRun r = Search({"--i-am", c.isMan ? "m" : "w", "--seeking", c.seeksMan ? "m" : "w", "--from-age",
                                    c.vonAge, "--to-age", c.bisAge, "--radius", c.umKreis, "--at",
                                    std::to_string(c.x) + "," + std::to_string(c.y), ads});
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(r.first, Joined(c.names, " ")) << c.what;
        EXPECT_EQ(r.err, SearchDoneMessage(c.names.size()) + "\n") << c.what;
    }
    // The defaults are the search tab's; cells in column order, tab-separated, UTF-8.
    const std::string row = Joined(SearchCaseFirstRow, "\t");
    EXPECT_EQ(Search({ads}).out.substr(0, row.size()), row.substr(0, row.size() - 1) + "\n");
}

TEST(SearchTool, ExitStatus)
{
    TempDir dir;
    const std::string ads = dir.File("ads.txt");
    WriteFile(ads, SearchCaseDatabase());
    const std::string nobody = "http://127.0.0.1:" + std::to_string(FreeTcpPort()) + "/kelto/kelto.txt";
    const std::pair<std::vector<std::string>, int> rows[] = {
        {{"--help"}, 0}, {{"--from-age", "1", "--to-age", "200", "--radius", "1000", ads}, 0}, {{}, 2}, {{"--from-age", "0", ads}, 2}, {{"--to-age", "201", ads}, 2}, {{"--radius", "-1", ads}, 2}, {{"--radius", "1001", ads}, 2}, {{"--radius", "15x", ads}, 2}, {{"--i-am", "x", ads}, 2}, {{"--at", "136", ads}, 2}, {{"--bogus", "1", ads}, 2}, {{ads, ads}, 2}, {{dir.File("missing")}, 3}, {{dir.Path()}, 3}, {{nobody}, 1}};
    for (const auto& [args, status] : rows) {
        const SearchRun r = Search(args);
        EXPECT_EQ(r.status, status) << (args.empty() ? "" : args[0]) << ": " << r.err;
        EXPECT_EQ(status == 2, r.err.find("Usage: zuneigo-search") != std::string::npos) << r.err;
    }
}

TEST(SearchTool, FetchesWithTheClientsCredentialsDirectAndThroughAProxy)
{
    const std::string ok = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + SearchCaseDatabase();
    ScriptedPeer server({{Recv(), Send(ok)}});
    ScriptedPeer proxy({{Recv(), Send(ok)}});
    ScriptedPeer missing({{Recv(), Send("HTTP/1.0 404 Not Found\r\n\r\ngone")}});

    EXPECT_EQ(Search({server.Url("/kelto/kelto.txt")}).first, Joined(SearchCases[0].names, " "));
    EXPECT_NE(server.Captured().find("\r\nAuthorization: Basic bm9tZW46Y29yYXpvbg==\r\n"), std::string::npos);
    EXPECT_NE(server.Captured().find("\r\nUser-Agent: Mozilla/3.0 (compatible)\r\n"), std::string::npos);

    const SearchRun r = Search({"--proxy", "127.0.0.1:" + std::to_string(proxy.Port()), "http://ads.invalid/kelto/kelto.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(proxy.Captured().rfind("GET http://ads.invalid/kelto/kelto.txt HTTP/1.0\r\n", 0), 0u);

    EXPECT_EQ(Search({missing.Url("/kelto/kelto.txt")}).err, "zuneigo-search: Not Found\n");
}

TEST(SearchTool, AnswersThatAreNotWholeFail)
{
    const std::string db = SearchCaseDatabase();
    ScriptedPeer silent({{Recv()}});
    ScriptedPeer cut({{Recv(), Send("HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\n" + db)}});
    const std::pair<const ScriptedPeer*, std::string> rows[] = {
        {&silent, "no answer from the server"},
        {&cut, "document incomplete: " + std::to_string(db.size()) + " of 100000 bytes"}};
    for (const auto& [peer, why] : rows) {
        const SearchRun r = Search({peer->Url("/kelto/kelto.txt")});
        EXPECT_EQ(r.status, 1) << why;
        EXPECT_EQ(r.err, "zuneigo-search: " + why + "\n");
        EXPECT_EQ(r.out, "") << why;
    }
}
