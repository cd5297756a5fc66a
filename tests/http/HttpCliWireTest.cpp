// Byte-exact requests of the real client (THttpCli on its socket), recorded by a
// scripted peer on 127.0.0.1.
#include "HttpPeers.h"

#include "base/Stream.h"
#include "http/HttpCli.h"

#include <gtest/gtest.h>

using namespace zuneigo;
using namespace zuneigo::test;

namespace {
const std::string Ok = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nfine";
const std::string DefaultAccept = "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n";
const std::string DefaultAgent = "User-Agent: Mozilla/3.0 (compatible)\r\n";
} // namespace

TEST(HttpCliWire, DownloadRequestOfTheClientApplicationDirectAndThroughAProxy)
{
    ScriptedPeer peer({{Recv(), Send(Ok)}});
    THttpCli cli;
    TMemoryStream doc;
    // as the main window sets the client up, with the service on the peer's port
    cli.SetUsername("kunde");
    cli.SetPassword("geheim7");
    cli.SetURL(peer.Url("/kelto/kelto.txt"));
    cli.SetProxy("");
    cli.SetProxyPort("80");
    cli.SetRcvdStream(&doc);
    cli.Get();
    EXPECT_EQ(peer.Captured(), "GET /kelto/kelto.txt HTTP/1.0\r\n" + DefaultAccept + DefaultAgent + "Host: 127.0.0.1\r\nAuthorization: Basic a3VuZGU6Z2VoZWltNw==\r\n\r\n");
    EXPECT_EQ(doc.ToString(), "fine");
    EXPECT_EQ(cli.StatusCode(), 200);
    EXPECT_EQ(cli.ResolvedAddress(), "127.0.0.1");

    ScriptedPeer proxy({{Recv(), Send(Ok)}});
    cli.SetURL("http://service.invalid/kelto/kelto.txt"); // only the proxy needs to know it
    cli.SetProxy("127.0.0.1");
    cli.SetProxyPort(std::to_string(proxy.Port()));
    cli.SetProxyPassword("unused"); // no proxy user name: no proxy credentials
    cli.Get();
    EXPECT_EQ(proxy.Captured(), "GET http://service.invalid/kelto/kelto.txt HTTP/1.0\r\n" + DefaultAccept + DefaultAgent + "Host: service.invalid\r\nAuthorization: Basic a3VuZGU6Z2VoZWltNw==\r\n\r\n");
    EXPECT_EQ(doc.ToString(), "finefine");

    // the proxy's own port wins over ProxyPort; proxy credentials are sent only here
    ScriptedPeer second({{Recv(), Send(Ok)}});
    cli.SetURL("http://svc:8080");
    cli.SetProxy("127.0.0.1:" + std::to_string(second.Port()));
    cli.SetProxyPort("1");
    cli.SetUsername("");
    cli.SetProxyUsername("pu");
    cli.SetProxyPassword("pp");
    cli.Head();
    EXPECT_EQ(second.Captured(), "HEAD http://svc:8080 HTTP/1.0\r\n" + DefaultAccept + DefaultAgent + "Host: svc\r\nProxy-Authorization: Basic cHU6cHA=\r\n\r\n");
}

TEST(HttpCliWire, PostWithEveryOptionalLine)
{
    ScriptedPeer peer({{Recv(), Send(Ok)}});
    THttpCli cli;
    TMemoryStream body, doc;
    std::string data;
    for (int i = 0; i < 30000; ++i)
        data += static_cast<char>(i * 7);
    body.WriteString(data);
    body.SetPosition(0);
    cli.SetURL("http://u:p%40ss@127.0.0.1:" + std::to_string(peer.Port()) + "/cgi?x=1");
    cli.SetSendStream(&body);
    cli.SetRcvdStream(&doc);
    cli.SetSender("me@example.org");
    cli.SetReference("http://ref/");
    cli.SetContentTypePost("application/octet-stream");
    cli.SetNoCache(true);
    cli.SetModifiedSince(EncodeDateTime(2000, 1, 1));
    cli.SetCookie("sid=1");
    cli.SetContentRangeBegin("5");
    cli.SetContentRangeEnd("9");
    int chunks = 0;
    cli.OnSendData = [&](TCustomHttpCli&, const char*, int len) {
        EXPECT_LE(len, 8193);
        ++chunks;
    };
    cli.Post();
    const std::string captured = peer.Captured();
    EXPECT_TRUE(captured == "POST /cgi?x=1 HTTP/1.0\r\nFrom: me@example.org\r\n" + DefaultAccept + "Referer: http://ref/\r\nContent-Type: application/octet-stream\r\n" + DefaultAgent + "Host: 127.0.0.1\r\nPragma: no-cache\r\nContent-Length: 30000\r\n"
                                                                                                                                                                                         "If-Modified-Since: Sat, 01 Jan 2000 00:00:00 GMT\r\n"
                                                                                                                                                                                         "Authorization: Basic dTpwJTQwc3M=\r\nCookie: sid=1\r\nRange: bytes=5-9\r\n\r\n" +
                    data)
        << captured.substr(0, 600);
    EXPECT_EQ(chunks, 4);
    EXPECT_EQ(cli.SentCount(), 30000);
    EXPECT_EQ(cli.Username(), "u");
}

TEST(HttpCliWire, OnCommandRewritesAndEmptiesLines)
{
    ScriptedPeer peer({{Recv(), Send(Ok)}});
    THttpCli cli;
    cli.SetURL(peer.Url("/x"));
    cli.OnCommand = [](TCustomHttpCli&, std::string& s) {
        if (s.rfind("User-Agent:", 0) == 0)
            s = "User-Agent: Zuneigo/1";
        else if (s.rfind("Accept:", 0) == 0)
            s.clear();
    };
    cli.Get();
    // the emptied line ends the header early on the wire; the rest follows it
    EXPECT_EQ(peer.Captured(), "GET /x HTTP/1.0\r\n\r\nUser-Agent: Zuneigo/1\r\nHost: 127.0.0.1\r\n\r\n");
}
