// zuneigo-fetch as a script would use it: exit codes, output, header display, every
// request option on the wire, proxies and SOCKS servers.
#include "tests/http/HttpPeers.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

using namespace zuneigo::test;

namespace {

struct FetchRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string Quote(const std::string& s)
{
    std::string r = "'";
    for (char c : s)
        r += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return r + "'";
}

// With input, standard input is a pipe that carries it.
FetchRun Fetch(const std::vector<std::string>& args, const std::string& input = "")
{
    TempDir dir;
    std::string cmd = Quote(BinDir() + "/zuneigo-fetch");
    for (const auto& a : args)
        cmd += " " + Quote(a);
    cmd += " >" + dir.File("out") + " 2>" + dir.File("err");
    if (input.empty()) {
        cmd += " </dev/null";
    } else {
        WriteFile(dir.File("in"), input);
        cmd = "cat " + dir.File("in") + " | " + cmd;
    }
    const int rc = std::system(cmd.c_str());
    FetchRun r;
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.out = ReadFile(dir.File("out"));
    r.err = ReadFile(dir.File("err"));
    return r;
}

const std::string Ok = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nfine";

std::string Local(int port) { return "127.0.0.1:" + std::to_string(port); }

} // namespace

TEST(Fetch, HelpDocumentsEveryOption)
{
    const FetchRun r = Fetch({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* option : {"-o FILE", "-X GET|HEAD|POST", "--data-file", "--content-type", "--proxy PROXY",
                               "--proxy-port", "--proxy-user", "-u USER:PASSWORD", "--agent", "--accept", "--referer",
                               "--from", "--cookie", "--no-cache", "--range BEGIN-END", "--if-modified-since",
                               "--socks HOST:PORT", "--socks-level 4|4A|5", "--socks-user", "--max-time SECONDS", "-i", "-v", "--silent"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

TEST(Fetch, UsageErrors)
{
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"--bogus", "http://h/"},
        {"http://a/", "http://b/"},
        {"-X", "PUT", "http://h/"},
        {"--range", "100", "http://h/"},
        {"--if-modified-since", "2001-13-01 00:00:00", "http://h/"},
        {"-u", "nocolon", "http://h/"},
        {"--agent", "x\r\nInjected: 1", "http://h/"},
        {"--cookie", "a\nb", "http://h/"},
        {"http://h/\r\nX: y"},
        {"--proxy", "p\r", "http://h/"},
        {"--socks-level", "5", "http://h/"},
        {"-o"},
        {"-X", "GET", "--data-file", "f", "http://h/"},
        {"--max-time", "0", "http://h/"},
        {"--max-time", "soon", "http://h/"}};
    for (const auto& args : bad) {
        const FetchRun r = Fetch(args);
        std::string shown;
        for (const auto& a : args)
            shown += a + " ";
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_EQ(r.err.rfind("zuneigo-fetch: ", 0), 0u) << shown;
        EXPECT_TRUE(r.out.empty()) << shown;
    }
}

TEST(Fetch, DocumentsFromNginxMatchCurl)
{
    NginxServer nginx;
    std::string big;
    for (int i = 0; i < 3000000; ++i)
        big += static_cast<char>(i * 31 + i / 7);
    WriteFile(nginx.WwwFile("big.bin"), big);
    TempDir dir;

    FetchRun r = Fetch({"-o", dir.File("big"), nginx.Url("/big.bin")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(ReadFile(dir.File("big")) == CurlFetch(nginx.Url("/big.bin")));
    EXPECT_TRUE(r.out.empty());

    r = Fetch({nginx.Url("/index.html")});
    EXPECT_EQ(r.out, CurlFetch(nginx.Url("/index.html")));

    r = Fetch({"-i", "-u", "kunde:geheim7", nginx.Url("/found")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "only for customers\r\n");
    EXPECT_EQ(r.err.rfind("HTTP/1.1 302 Moved Temporarily\n", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("\nstatus: 200 OK\n"), std::string::npos) << r.err;

    r = Fetch({"-i", nginx.Url("/missing")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("status: 404 Not Found\n"), std::string::npos);
    EXPECT_NE(r.err.find("zuneigo-fetch: Not Found (404)\n"), std::string::npos) << r.err;

    r = Fetch({"-X", "HEAD", "-i", nginx.Url("/index.html")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Content-Length: 34"), std::string::npos) << r.err;

    TinyProxy proxy;
    r = Fetch({"--proxy", "127.0.0.1", "--proxy-port", std::to_string(proxy.Port()), "-o", dir.File("viaproxy"),
               nginx.Url("/big.bin")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(ReadFile(dir.File("viaproxy")) == big);
}

TEST(Fetch, EveryRequestOptionOnTheWire)
{
    ScriptedPeer peer({{Recv(), Send(Ok)}});
    TempDir dir;
    WriteFile(dir.File("body"), "T1=a&T2=b");
    const FetchRun r = Fetch({"--data-file", dir.File("body"), "--content-type", "text/plain", "-u", "kunde:geheim7",
                              "--agent", "Zuneigo", "--accept", "*/*", "--referer", "http://ref/", "--from", "me@x",
                              "--cookie", "a=1", "--no-cache", "--range", "10-20", "--if-modified-since",
                              "2001-08-25 14:05:09", peer.Url("/kelto/addkelto.cgi")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "fine");
    EXPECT_EQ(peer.Captured(), "POST /kelto/addkelto.cgi HTTP/1.0\r\nFrom: me@x\r\nAccept: */*\r\n"
                               "Referer: http://ref/\r\nContent-Type: text/plain\r\nUser-Agent: Zuneigo\r\n"
                               "Host: 127.0.0.1\r\nPragma: no-cache\r\nContent-Length: 9\r\n"
                               "If-Modified-Since: Sat, 25 Aug 2001 14:05:09 GMT\r\n"
                               "Authorization: Basic a3VuZGU6Z2VoZWltNw==\r\nCookie: a=1\r\nRange: bytes=10-20\r\n\r\nT1=a&T2=b");
}

TEST(Fetch, ProxyOptionsOnTheWire)
{
    ScriptedPeer proxy({{Recv(), Send(Ok)}});
    const FetchRun r = Fetch({"--proxy", Local(proxy.Port()), "--proxy-port", "1", "--proxy-user", "pu:pp",
                              "http://svc.invalid/kelto/kelto.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(proxy.Captured(), "GET http://svc.invalid/kelto/kelto.txt HTTP/1.0\r\n"
                                "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"
                                "User-Agent: Mozilla/3.0 (compatible)\r\nHost: svc.invalid\r\n"
                                "Proxy-Authorization: Basic cHU6cHA=\r\n\r\n");
}

TEST(Fetch, FailuresAndTheirExitCodes)
{
    ScriptedPeer peer({{Recv(), Send(Ok)}});
    ScriptedPeer big({{Recv(), Send("HTTP/1.0 200 OK\r\n\r\n" + std::string(600000, 'x'))}});
    ScriptedPeer silent({{Recv()}});
    ScriptedPeer cut({{Recv(), Send("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nshort")}});
    ScriptedPeer stalled({{Recv(), Send("HTTP/1.0 200 OK\r\n\r\npart"), Hold()}});
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err; // how standard error starts
    } cases[] = {
        {{"-o", "/nonexistent-folder/out", peer.Url("/")}, 3, "zuneigo-fetch: "},
        // a document that cannot be stored is a failure, not a success
        {{"-o", "/dev/full", big.Url("/")}, 3, "zuneigo-fetch: Stream write error\n"},
        {{"-X", "POST", peer.Url("/")}, 1, "zuneigo-fetch: HTTP component has nothing to post (2)\n"},
        {{"--data-file", "/nonexistent-file", peer.Url("/")}, 3, "zuneigo-fetch: "},
        {{"--data-file", "/", peer.Url("/")}, 3, "zuneigo-fetch: /: Is a directory\n"},
        // finished for the client, but not what a script asked for
        {{silent.Url("/")}, 1, "zuneigo-fetch: no answer from the server\n"},
        {{cut.Url("/")}, 1, "zuneigo-fetch: document incomplete: 5 of 100 bytes\n"},
        {{"--max-time", "0.5", stalled.Url("/")}, 1, "zuneigo-fetch: Timeout\n"},
        {{LocalUrl(FreeTcpPort(), "/")}, 1, "zuneigo-fetch: Connection refused (Error #10061) (404)\n"},
        {{"http://127.0.0.1:noport/"}, 1, "zuneigo-fetch: can't connect: "},
        {{"http:///nohost"}, 3, "zuneigo-fetch: "}};
    for (const auto& k : cases) {
        const FetchRun r = Fetch(k.args);
        EXPECT_EQ(r.status, k.status) << k.args.back();
        EXPECT_EQ(r.err.substr(0, k.err.size()), k.err) << k.args.back();
        EXPECT_EQ(r.err.find("No Error"), std::string::npos) << r.err;
    }
}

TEST(Fetch, DataFromAPipeIsSentWhole)
{
    ScriptedPeer peer({{Recv(), Send(Ok)}});
    const FetchRun r = Fetch({"--data-file", "/dev/stdin", peer.Url("/cgi")}, "T1=a&T2=b");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string wire = peer.Captured();
    EXPECT_NE(wire.find("\r\nContent-Length: 9\r\n"), std::string::npos) << wire;
    EXPECT_EQ(wire.substr(wire.size() - 13), "\r\n\r\nT1=a&T2=b");
}

TEST(Fetch, WritesTheDocumentAsItArrives)
{
    TempDir dir;
    ScriptedPeer peer({{Recv(), Send("HTTP/1.0 200 OK\r\n\r\nfirst part "), WaitFile(dir.File("go")), Send("rest")}});
    Process fetch({BinDir() + "/zuneigo-fetch", "-o", dir.File("doc"), peer.Url("/")});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ReadFile(dir.File("doc")) != "first part " && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ReadFile(dir.File("doc")), "first part ") << "held back while the server waits";
    WriteFile(dir.File("go"), "");
    EXPECT_EQ(fetch.Wait(std::chrono::seconds(20)), 0);
    EXPECT_EQ(ReadFile(dir.File("doc")), "first part rest");
}

TEST(Fetch, VerboseShowsStatesAndEvents)
{
    ScriptedPeer peer({{Recv(), Send(Ok)}});
    const FetchRun r = Fetch({"-v", peer.Url("/x")});
    EXPECT_EQ(r.status, 0);
    for (const char* line : {"state: hsDnsLookup\n", "state: hsWaitingHeader\n", "> GET /x HTTP/1.0\n",
                             "< HTTP/1.0 200 OK\n", "event: OnDocBegin\n", "event: OnDocEnd 4 bytes\n",
                             "state: hsReady\n", "event: OnRequestDone 0\n", "status: 200 OK\n"})
        EXPECT_NE(r.err.find(line), std::string::npos) << line << r.err;
}

TEST(Fetch, ThroughSocksServers)
{
    const std::string microsocks = FindProgram("microsocks");
    if (microsocks.empty())
        GTEST_SKIP() << "microsocks is not installed";
    NginxServer nginx;
    const int open = FreeTcpPort();
    Process plain({microsocks, "-i", "127.0.0.1", "-p", std::to_string(open)});
    const int guarded = FreeTcpPort();
    Process withUser({microsocks, "-i", "127.0.0.1", "-p", std::to_string(guarded), "-u", "su", "-P", "sp"});
    ASSERT_TRUE(WaitForTcpPort(open));
    ASSERT_TRUE(WaitForTcpPort(guarded));
    const std::string index = ReadFile(nginx.WwwFile("index.html"));

    FetchRun r = Fetch({"--socks", Local(open), nginx.Url("/index.html")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, index);

    // a redirect opens a second connection, which goes through the SOCKS server too
    r = Fetch({"--socks", Local(guarded), "--socks-level", "5", "--socks-user", "su:sp", nginx.Url("/moved")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, index);

    r = Fetch({"--socks", Local(guarded), "--socks-user", "su:wrong", nginx.Url("/index.html")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.empty());
}

TEST(Fetch, ThroughSocks4AndSocks5OfDante)
{
    const std::string danted = FindProgram("danted");
    if (danted.empty())
        GTEST_SKIP() << "dante-server is not installed";
    NginxServer nginx;
    TempDir dir;
    const int port = FreeTcpPort();
    const std::string me = getpwuid(geteuid())->pw_name;
    WriteFile(dir.File("danted.conf"),
              "logoutput: " + dir.File("danted.log") + "\ninternal: 127.0.0.1 port = " + std::to_string(port) +
                  "\nexternal: 127.0.0.1\nsocksmethod: none\nclientmethod: none\nuser.privileged: " + me +
                  "\nuser.unprivileged: " + me +
                  "\nclient pass {\n  from: 127.0.0.0/8 to: 0.0.0.0/0\n}\n"
                  "socks pass {\n  from: 127.0.0.0/8 to: 0.0.0.0/0\n  command: connect\n  protocol: tcp\n}\n");
    Process dante({danted, "-f", dir.File("danted.conf"), "-p", dir.File("danted.pid"), "-N", "1"},
                  dir.File("danted.out"));
    ASSERT_TRUE(WaitForTcpPort(port)) << ReadFile(dir.File("danted.log"));
    // (dante refuses the 4A form, a host name behind the address 0.0.0.1)
    for (const std::string level : {"4", "5"}) {
        const FetchRun r = Fetch({"--socks", Local(port), "--socks-level", level, nginx.Url("/index.html")});
        EXPECT_EQ(r.status, 0) << level << ": " << r.err;
        EXPECT_EQ(r.out, ReadFile(nginx.WwwFile("index.html"))) << level;
    }
}
