// The download and the submission against servers of the test's own, directly and through
// the proxy fields: messages, the search button, the query on the wire, a second action
// refused while one waits, answers that are not whole, a request cut off by closing, and
// the progress panel.
#include "ClientWindow.h"
#include "app/client/RequestWatch.h"
#include "app/core/ServiceSettings.h"
#include "http/HttpCli.h"
#include "tests/http/HttpPeers.h"
#include "ui/widgets/RxSpinEdit.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <set>

using namespace zuneigo;
using namespace zuneigo::test;

namespace {

const std::string DownloadError = "e |Fehler: Konnte Datei nicht herunterladen...";
const std::string SubmitError = "e |Fehler: Konnte die Anzeige nicht eintragen...";
const std::string Submitted = "i Ok|Die Anzeige wurde erfolgreich eingetragen...";

std::vector<std::string> Downloaded(int n)
{
    return {"i Ok|Datei wurde herunterladen. (" + std::to_string(n) + " Anzeigen). Sie k\xC3\xB6nnen jetzt die Suche starten."};
}

std::string Lines(int n)
{
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "Zeile " + std::to_string(i) + "\r\n";
    return text;
}

std::string Ok(const std::string& body) { return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body; }
void UseService(const ScriptedPeer& server) { SetServiceHost("127.0.0.1:" + std::to_string(server.Port())); }
QString Local(int port) { return QString::fromStdString("127.0.0.1:" + std::to_string(port)); }
PeerStep Reset() { return {"reset", ""}; }

} // namespace

TEST(Network, DownloadsDirectAndThroughTheProxyField)
{
    TinyProxy tinyproxy;
    const struct {
        const char* what;
        std::vector<PeerStep> steps;
        QString proxy;
        std::vector<std::string> messages;
        std::size_t records;
    } rows[] = {
        {"two ads", {Recv(), Send(Ok(Lines(28)))}, "", Downloaded(2), 2},
        {"empty document", {Recv(), Send(Ok(""))}, "", Downloaded(0), 0},
        {"27 lines", {Recv(), Send(Ok(Lines(27)))}, "", Downloaded(1), 1},
        {"404", {Recv(), Send("HTTP/1.0 404 Not Found\r\n\r\nweg")}, "", {DownloadError}, 0},
        {"through tinyproxy", {Recv(), Send(Ok(Lines(42)))}, Local(tinyproxy.Port()), Downloaded(3), 3},
        {"proxy host not found", {Recv(), Send(Ok(Lines(28)))}, "proxy.invalid", {DownloadError}, 0}};
    // One window for all: each download counts its own document only.
    ClientWindow w;
    TMainForm& f = w.Form();
    for (const auto& row : rows) {
        ScriptedPeer server({row.steps});
        UseService(server);
        f.Proxy2Ed->setText(row.proxy);
        f.DownBtnClick();
        EXPECT_EQ(w.TakeMessages(), row.messages) << row.what;
        EXPECT_EQ(f.Database.RecordCount(), row.records) << row.what;
        EXPECT_EQ(f.SearchBtn->isEnabled(), row.messages[0] != DownloadError) << row.what;
    }
}

TEST(Network, SubmissionOnTheWire)
{
    ScriptedPeer server({{Recv(), Send(Ok("<html>Fehler im Skript</html>"))}});
    UseService(server);
    TinyProxy tinyproxy;
    const struct {
        const char* what;
        std::function<void(TMainForm&)> change; // to the defaults
        std::vector<std::string> parts;         // of the request
    } rows[] = {
        {"defaults", [](TMainForm&) {}, {"GET /kelto/addkelto.cgi?T1=", "&T2=1&T3=0&T4=20&T5=185&T6=79&T7=0&T8=kurz%2C+dunkles+rot&T9=blau&", "&T10=Programmieren%2C+Kino%2C+Musik+h%F6ren&T11=Suche+nettes+M%E4dchen&", "&T13=136&T14=120 HTTP/1.0\r\n"}},
        {"corner marker", [](TMainForm& f) { f.Image1MouseDown(0, 0); }, {"&T13=%2D4&T14=%2D4 "}},
        {"age emptied", [](TMainForm& f) { f.AlterEd->setText(""); }, {"&T4=1&"}},
        {"plus and blank", [](TMainForm& f) { f.NameEd->setText(QString::fromUtf8("Max+Moritz M\xC3\xBCller")); }, {"?T1=Max%2BMoritz+M%FCller&"}},
        {"empty title", [](TMainForm& f) { f.TitleEd->setText(""); }, {"&T11=&T12="}},
        {"entry tab's proxy", [&](TMainForm& f) { f.ProxyEdit->setText(Local(tinyproxy.Port())); }, {"\r\nVia: "}}};
    int connection = 0;
    for (const auto& row : rows) {
        ClientWindow w;
        row.change(w.Form());
        w.Form().SubmitBtnClick();
        const std::string request = server.Captured(connection++);
        for (const std::string& part : row.parts)
            EXPECT_NE(request.find(part), std::string::npos) << row.what << ": " << request;
        EXPECT_EQ(w.TakeMessages(), std::vector<std::string>{Submitted}) << row.what;
    }
    ClientWindow w;
    for (const char* status : {"404 Not Found", "500 Internal Server Error"}) {
        ScriptedPeer failing({{Recv(), Send(std::string("HTTP/1.0 ") + status + "\r\n\r\nFehler")}});
        UseService(failing);
        w.Form().SubmitBtnClick();
        EXPECT_EQ(w.TakeMessages(), std::vector<std::string>{SubmitError}) << status;
    }
}

TEST(Network, SecondActionWhileOneWaitsIsRefused)
{
    TempDir dir;
    const std::string release = dir.File("release");
    ClientWindow w;
    TMainForm& f = w.Form();
    // The download holds its second record back while a download and a submission are pressed.
    ScriptedPeer server({{Recv(), Send("HTTP/1.0 200 OK\r\n\r\n" + Lines(14)), WaitFile(release), Send(Lines(14))}});
    UseService(server);
    {
        WhileWaiting press([&] {
            if (f.HttpCli1->RequestState() != hsWaitingBody)
                return false;
            f.DownBtnClick();
            f.SubmitBtnClick();
            EXPECT_FALSE(f.SearchBtn->isEnabled());
            EXPECT_EQ(f.Database.RecordCount(), 0u);
            WriteFile(release, "");
            return true;
        });
        f.DownBtnClick();
    }
    std::vector<std::string> expected = {DownloadError, SubmitError};
    expected.push_back(Downloaded(2)[0]);
    EXPECT_EQ(w.TakeMessages(), expected);
    EXPECT_EQ(f.Database.RecordCount(), 2u);
    EXPECT_TRUE(f.SearchBtn->isEnabled());
}

TEST(Network, ProgressPanelFollowsADownloadWithALength)
{
    const std::string body = Lines(1400);
    const std::size_t third = body.size() / 3;
    for (const bool length : {true, false}) {
        const std::string header = "HTTP/1.0 200 OK\r\n" +
            (length ? "Content-Length: " + std::to_string(body.size()) + "\r\n" : "") + "\r\n";
        ScriptedPeer server({{Recv(), Send(header + body.substr(0, third)), Sleep(0.6), Send(body.substr(third, third)),
                              Sleep(0.6), Send(body.substr(2 * third))}});
        UseService(server);
        ClientWindow w;
        std::set<int> seen;
        WhileWaiting watch([&] { return seen.insert(w.Form().ProgressPercent), false; });
        w.Form().DownBtnClick();
        EXPECT_EQ(w.TakeMessages(), Downloaded(100));
        EXPECT_EQ(w.Form().ProgressPercent, 0);
        // A share between the ends was shown; without a length nothing was.
        EXPECT_EQ(seen.lower_bound(1) != seen.lower_bound(100), length) << *seen.rbegin();
        EXPECT_EQ(*seen.rbegin() == 0, !length);
    }
}

// Misbehaving servers: whatever Get makes of them, neither action may report success.
TEST(Network, AnswersThatAreNotWholeFail)
{
    const std::string db = Lines(28);
    const std::string half = db.substr(0, db.size() / 2);
    const std::string announced = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(db.size()) + "\r\n\r\n";
    const struct {
        const char* what;
        std::vector<PeerStep> steps;
    } rows[] = {{"closes without answering", {Recv()}},
                {"reset right after the request", {Recv(), Reset()}},
                {"non-HTTP banner", {Send("SSH-2.0-OpenSSH_9.2\r\n"), Recv()}},
                {"database without a header", {Recv(), Send(db)}},
                {"redirect without Location", {Recv(), Send("HTTP/1.0 302 Found\r\nContent-Length: 0\r\n\r\n")}},
                {"reset in the middle of the body", {Recv(), Send(announced + half), Sleep(0.2), Reset()}},
                {"reset in a body of no length", {Recv(), Send("HTTP/1.0 200 OK\r\n\r\n" + half), Sleep(0.2), Reset()}},
                {"shorter than its Content-Length", {Recv(), Send(announced + half)}},
                {"never answers", {Recv(), Hold()}}};
    SetRequestIdleLimit(std::chrono::milliseconds(400));
    ClientWindow w;
    TMainForm& f = w.Form();
    for (const auto& row : rows) {
        ScriptedPeer server({row.steps});
        UseService(server);
        f.DownBtnClick();
        EXPECT_EQ(w.TakeMessages(), std::vector<std::string>{DownloadError}) << row.what;
        EXPECT_FALSE(f.SearchBtn->isEnabled()) << row.what;
        EXPECT_EQ(f.Database.RecordCount(), 0u) << row.what;
        f.SubmitBtnClick();
        EXPECT_EQ(w.TakeMessages(), std::vector<std::string>{SubmitError}) << row.what;
    }
    // The same client still works afterwards, and an answer of exactly its length is whole.
    ScriptedPeer whole({{Recv(), Send(announced + db)}});
    UseService(whole);
    f.DownBtnClick();
    EXPECT_EQ(w.TakeMessages(), Downloaded(2));
    SetRequestIdleLimit(RequestIdleTimeout);
}

TEST(Network, ClosingCutsOffTheWaitingRequest)
{
    const std::string confirm = "i Programm beenden|Hiermit beenden Sie das Programm! Alle nicht gespeicherten Daten "
                                "gehen verloren!";
    for (const bool download : {true, false}) {
        ScriptedPeer server({{Recv(), Hold()}});
        UseService(server);
        ClientWindow w;
        TMainForm& f = w.Form();
        WhileWaiting close([&] { return f.HttpCli1->RequestState() == hsWaitingHeader && f.close(); });
        // Returns although the server never answers, and tells nothing after the close.
        download ? f.DownBtnClick() : f.SubmitBtnClick();
        EXPECT_EQ(w.TakeMessages(), std::vector<std::string>{confirm}) << download;
        EXPECT_EQ(f.HttpCli1->RequestState(), hsReady) << download;
    }
}

TEST(Network, BothRequestsCarryTheClientSettings)
{
    ScriptedPeer server({{Recv(), Send(Ok(Lines(14)))}});
    UseService(server);
    ClientWindow w;
    w.Form().DownBtnClick();
    w.Form().SubmitBtnClick();
    EXPECT_EQ(w.TakeMessages(), (std::vector<std::string>{Downloaded(1)[0], Submitted}));
    const std::string targets[] = {"GET /kelto/kelto.txt ", "GET /kelto/addkelto.cgi?T1="};
    for (int n = 0; n < 2; ++n) {
        const std::string request = server.Captured(n);
        const std::string& target = targets[n];
        EXPECT_EQ(request.rfind(target, 0), 0u) << request;
        for (const char* line : {"\r\nAuthorization: Basic bm9tZW46Y29yYXpvbg==\r\n",
                                 "\r\nUser-Agent: Mozilla/3.0 (compatible)\r\n",
                                 "\r\nAccept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"})
            EXPECT_NE(request.find(line), std::string::npos) << target << ": " << request;
    }
}

TEST(Network, SubmissionToTheRealService)
{
    TempDir dir;
    const int port = FreeTcpPort();
    Process service({BinDir() + "/zuneigo-service", "--port", std::to_string(port), "--data", dir.File("kelto.txt")},
                    dir.File("service.log"));
    ASSERT_TRUE(WaitForTcpPort(port));
    SetServiceHost("127.0.0.1:" + std::to_string(port));
    ClientWindow w;
    w.Form().SubmitBtnClick();
    // An ad beyond what the service takes is refused with the same message as any failure.
    w.Form().MakeEd->setText(QString(70 * 1024, QLatin1Char('x')));
    w.Form().SubmitBtnClick();
    EXPECT_EQ(w.TakeMessages(), (std::vector<std::string>{Submitted, SubmitError}));
    const std::string stored = ReadFile(dir.File("kelto.txt"));
    EXPECT_EQ(std::count(stored.begin(), stored.end(), '\n'), 14);
}
