#include <optional>

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <gtest/gtest.h>

#include "framework/http_client.h"
#include "tests/support/test_client.h"
#include "tests/support/web_server.h"

namespace corvane {
namespace {

// For 127.0.0.1, until 2120; protects nothing.
constexpr const char* kKey = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQguiw7ERs3twroa/Ui
3gT1A2fFK8FG8dVtD8FYRqKj3q+hRANCAATQhAAtxsvhntbC7ezVJ3qwMw8VR8a8
spH/05C/jVUCX6uNx98tJMRr7SL4aUHqFyczEp5toj1lkVEDQUDjOa+u
-----END PRIVATE KEY-----)";
constexpr const char* kCertificate = R"(-----BEGIN CERTIFICATE-----
MIIBMzCB2aADAgECAgEBMAoGCCqGSM49BAMCMA8xDTALBgNVBAMMBHRlc3QwIBcN
MjAwMTAxMDAwMDAwWhgPMjEyMDAxMDEwMDAwMDBaMA8xDTALBgNVBAMMBHRlc3Qw
WTATBgcqhkjOPQIBBggqhkjOPQMBBwNCAATQhAAtxsvhntbC7ezVJ3qwMw8VR8a8
spH/05C/jVUCX6uNx98tJMRr7SL4aUHqFyczEp5toj1lkVEDQUDjOa+uoyQwIjAP
BgNVHREECDAGhwR/AAABMA8GA1UdEwEB/wQFMAMBAf8wCgYIKoZIzj0EAwIDSQAw
RgIhAOJoQseeejZUIH4gNCNG3wYNem2ljDpjIALRezi/1OV4AiEAwWSqaOeY01Np
G7OBUJjBBy7J9aOrOIGIEL42qn2qQ8k=
-----END CERTIFICATE-----)";

TEST(HttpClient, FollowsNoRedirectFromHttpsToHttp) {
  const QSslCertificate certificate{QByteArray(kCertificate)};
  QSslConfiguration own = QSslConfiguration::defaultConfiguration();
  QSslConfiguration trusting = own;
  trusting.addCaCertificate(certificate);
  own.setLocalCertificate(certificate);
  own.setPrivateKey(QSslKey(QByteArray(kKey), QSsl::Ec));
  auto listener = std::make_unique<QSslServer>();
  listener->setSslConfiguration(own);

  WebServer plain;
  plain.answers["/page"] = {OkReply("plain")};
  WebServer secure(std::move(listener), "https");
  secure.answers["/page"] = {OkReply("secure")};
  secure.answers["/down"] = {RedirectReply(plain.Address("/page"))};
  plain.answers["/up"] = {RedirectReply(secure.Address("/page"))};

  const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
  QSslConfiguration::setDefaultConfiguration(trusting);
  HttpClient client("Corvane-Test/1.2");
  const std::pair<std::string, std::string> cases[] = {{secure.Address("/page"), "secure"},
                                                       {plain.Address("/up"), "secure"},
                                                       {secure.Address("/down"), "failed"}};
  for (const auto& [address, result] : cases) {
    HttpRequest request;
    request.url = QUrl(QString::fromStdString(address));
    std::optional<HttpReply> reply;
    const auto transfer = client.Get(request, [&](const HttpReply& got) { reply = got; });
    ASSERT_TRUE(PumpUntil([&] { return reply.has_value(); }));
    EXPECT_EQ(reply->succeeded ? reply->body.toStdString() : "failed", result);
  }
  QSslConfiguration::setDefaultConfiguration(before);
}

}  // namespace
}  // namespace corvane
