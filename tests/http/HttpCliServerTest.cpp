// THttpCli against real servers: nginx directly and through tinyproxy; every document
// must be byte for byte what curl fetches from the same address.
#include "HttpFailure.h"
#include "HttpPeers.h"

#include "base/Stream.h"
#include "http/HttpCli.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

using namespace zuneigo;
using namespace zuneigo::test;

namespace {

class HttpCliServer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        nginx = new NginxServer();
        std::mt19937 rng(7);
        std::string big(5 * 1024 * 1024 + 123, '\0');
        for (char& c : big)
            c = static_cast<char>(rng());
        WriteFile(nginx->WwwFile("big.bin"), big);
        proxy = new TinyProxy();
    }
    static void TearDownTestSuite()
    {
        delete proxy;
        delete nginx;
    }
    // The document THttpCli fetches; status and exceptions are left to the caller.
    static std::string Fetch(THttpCli& cli, const std::string& url)
    {
        TMemoryStream doc;
        cli.SetURL(url);
        cli.SetRcvdStream(&doc);
        cli.Get();
        cli.SetRcvdStream(nullptr);
        return doc.ToString();
    }
    static std::string ProxyAddress() { return LocalUrl(proxy->Port(), ""); }
    static NginxServer* nginx;
    static TinyProxy* proxy;
};
NginxServer* HttpCliServer::nginx = nullptr;
TinyProxy* HttpCliServer::proxy = nullptr;

// Compares without printing megabytes on failure.
void ExpectSameBytes(const std::string& got, const std::string& want, const std::string& what)
{
    EXPECT_FALSE(want.empty()) << what;
    EXPECT_EQ(got.size(), want.size()) << what;
    EXPECT_TRUE(got == want) << what;
}

} // namespace

TEST_F(HttpCliServer, StaticAndLargeFilesDirectAndThroughTheProxy)
{
    for (const std::string name : {"/index.html", "/big.bin"}) {
        const std::string url = nginx->Url(name);
        const std::string reference = CurlFetch(url);
        THttpCli direct;
        ExpectSameBytes(Fetch(direct, url), reference, "direct " + name);
        EXPECT_EQ(direct.StatusCode(), 200);
        EXPECT_EQ(direct.ContentLength(), static_cast<std::int64_t>(reference.size()));

        THttpCli viaProxy;
        viaProxy.SetProxy("127.0.0.1:" + std::to_string(proxy->Port()));
        ExpectSameBytes(Fetch(viaProxy, url), CurlFetch(url, ProxyAddress()), "proxy " + name);
        EXPECT_EQ(viaProxy.StatusCode(), 200);
    }
}

TEST_F(HttpCliServer, BasicAuthentication)
{
    const std::string url = nginx->Url("/private/doc.txt");
    THttpCli cli;
    EXPECT_EQ(HttpFailure([&] { Fetch(cli, url); }), "Unauthorized (401)");
    ASSERT_FALSE(cli.AuthChallenges().empty());
    EXPECT_EQ(cli.AuthChallenges().back(), "Basic realm=\"Zuneigo\"");

    cli.SetUsername("kunde");
    cli.SetPassword("wrong");
    EXPECT_EQ(HttpFailure([&] { Fetch(cli, url); }), "Unauthorized (401)");

    cli.SetPassword("geheim7");
    ExpectSameBytes(Fetch(cli, url), CurlFetch(url, "", "kunde:geheim7"), "with credentials");

    THttpCli viaProxy;
    viaProxy.SetProxy("127.0.0.1");
    viaProxy.SetProxyPort(std::to_string(proxy->Port()));
    EXPECT_EQ(Fetch(viaProxy, "http://kunde:geheim7@127.0.0.1:" + std::to_string(nginx->Port()) + "/private/doc.txt"),
              "only for customers\r\n"); // credentials in the address, through the proxy
}

TEST_F(HttpCliServer, RedirectsAndNotFound)
{
    THttpCli cli;
    std::vector<std::string> states;
    cli.OnStateChange = [&](TCustomHttpCli& c) { states.push_back(HttpCliStateName(c.RequestState())); };
    EXPECT_EQ(Fetch(cli, nginx->Url("/moved")), ReadFile(nginx->WwwFile("index.html")));
    EXPECT_EQ(cli.Location(), nginx->Url("/index.html"));
    EXPECT_EQ(cli.StatusCode(), 200);
    EXPECT_EQ(states, (std::vector<std::string>{"hsStarting", "hsDnsLookup", "hsDnsLookupDone", "hsConnected", "hsWaitingHeader", "hsDnsLookup", "hsDnsLookupDone", "hsConnected", "hsWaitingHeader", "hsWaitingBody", "hsReady"}));

    for (const std::string path : {"/relative", "/bare"}) {
        EXPECT_EQ(Fetch(cli, nginx->Url(path)), ReadFile(nginx->WwwFile("index.html"))) << path;
        EXPECT_EQ(cli.Location(), nginx->Url("/index.html"));
    }

    // a 302 into the protected folder, with the credentials carried along
    cli.SetUsername("kunde");
    cli.SetPassword("geheim7");
    EXPECT_EQ(Fetch(cli, nginx->Url("/found")), "only for customers\r\n");

    EXPECT_EQ(HttpFailure([&] { Fetch(cli, nginx->Url("/missing")); }), "Not Found (404)");
    EXPECT_EQ(HttpFailure([&] { Fetch(cli, nginx->Url("/loop")); }),
              "Too many redirections: more than 20 in one request (508)");
    EXPECT_EQ(cli.RedirectCount(), 20);

    THttpCli viaProxy;
    viaProxy.SetProxy("127.0.0.1:" + std::to_string(proxy->Port()));
    EXPECT_EQ(Fetch(viaProxy, nginx->Url("/relative")), ReadFile(nginx->WwwFile("index.html")));
    EXPECT_EQ(viaProxy.Location(), nginx->Url("/index.html"));
    EXPECT_EQ(HttpFailure([&] { Fetch(viaProxy, nginx->Url("/missing")); }), "Not Found (404)");
}

TEST_F(HttpCliServer, RangesAndConditionalRequests)
{
    THttpCli cli;
    cli.SetContentRangeBegin("100");
    cli.SetContentRangeEnd("199");
    const std::string part = Fetch(cli, nginx->Url("/big.bin"));
    EXPECT_EQ(cli.StatusCode(), 206);
    EXPECT_EQ(part, ReadFile(nginx->WwwFile("big.bin")).substr(100, 100));
    // the answer's range is kept for the next request, as asked for
    EXPECT_EQ(cli.ContentRangeBegin(), "100");
    EXPECT_EQ(cli.ContentRangeEnd(), "199");
    cli.SetContentRangeBegin("");
    cli.SetContentRangeEnd("");

    // nginx answers 304 when the date is exactly the file's time
    RunCommand({"touch", "-d", "2001-08-25 14:05:09 UTC", nginx->WwwFile("index.html")});
    cli.SetModifiedSince(EncodeDateTime(2001, 8, 25, 14, 5, 9, 999));
    EXPECT_EQ(Fetch(cli, nginx->Url("/index.html")), "");
    EXPECT_EQ(cli.StatusCode(), 304);
    cli.SetModifiedSince(EncodeDateTime(2000, 1, 1));
    EXPECT_EQ(Fetch(cli, nginx->Url("/index.html")), ReadFile(nginx->WwwFile("index.html")));
}

TEST_F(HttpCliServer, MultiThreadedClientOnAWorkerThread)
{
    std::string doc;
    int status = 0;
    std::thread worker([&] {
        THttpCli cli;
        cli.SetMultiThreaded(true);
        EXPECT_TRUE(cli.CtrlSocket().MultiThreaded());
        try {
            doc = Fetch(cli, nginx->Url("/big.bin"));
            status = cli.StatusCode();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    });
    worker.join();
    EXPECT_EQ(status, 200);
    EXPECT_TRUE(doc == ReadFile(nginx->WwwFile("big.bin")));
}
