#include <gtest/gtest.h>

#include "platform/stream/StreamAddress.h"

namespace {

using stream::ParseStreamAddress;

// What --stream takes, and where listeners then connect by default.
TEST(StreamAddressTest, ReadsServersMountsAndLocalServers) {
  struct Case {
    const char* text;
    bool local;
    const char* host;
    int port;
    const char* user;
    const char* listeners;
  };
  const Case cases[] = {
      {"icecast://radio.example/room.mp3", false, "radio.example", 8000, "source", "http://radio.example:8000/room.mp3"},
      {"icecast://dj@radio.example:8443/a/b.mp3", false, "radio.example", 8443, "dj", "http://radio.example:8443/a/b.mp3"},
      {"icecast://radio.example", false, "radio.example", 8000, "source", "http://radio.example:8000/morva.mp3"},
      {"icecast://[::1]:9000/", false, "::1", 9000, "source", "http://[::1]:9000/morva.mp3"},
      {"local", true, "127.0.0.1", 8000, "source", "http://127.0.0.1:8000/morva.mp3"},
      {"local:9001", true, "127.0.0.1", 9001, "source", "http://127.0.0.1:9001/morva.mp3"},
      {"local:127.0.0.2:9002", true, "127.0.0.2", 9002, "source", "http://127.0.0.2:9002/morva.mp3"},
      {"local:[::1]:9003", true, "::1", 9003, "source", "http://[::1]:9003/morva.mp3"},
  };
  for (const Case& c : cases) {
    QString problem;
    const auto address = ParseStreamAddress(c.text, &problem);
    ASSERT_TRUE(address) << c.text << ": " << problem.toStdString();
    EXPECT_EQ(address->local, c.local) << c.text;
    EXPECT_EQ(address->host, c.host) << c.text;
    EXPECT_EQ(address->port, c.port) << c.text;
    EXPECT_EQ(address->user, c.user) << c.text;
    EXPECT_EQ(stream::ListenersUrl(*address), c.listeners) << c.text;
  }
}

TEST(StreamAddressTest, RefusesWhatCannotBeReadAndPasswords) {
  const char* const refused[] = {
      "",  "http://radio.example/x.mp3", "icecast:///x.mp3", "icecast://radio.example:0/x", "icecast://radio.example:99999/x",
      "icecast://radio.example/x?y=1", "icecast://radio.example/dir/", "local:", "local:0", "local:65536",
      "local:x", "local:nohost.example:9000", "localhost",
  };
  for (const char* text : refused) {
    QString problem;
    EXPECT_FALSE(ParseStreamAddress(text, &problem)) << text;
    EXPECT_FALSE(problem.isEmpty()) << text;
  }
  QString problem;
  EXPECT_FALSE(ParseStreamAddress("icecast://source:hunter2@radio.example/x", &problem));
  EXPECT_TRUE(problem.contains("MORVA_STREAM_PASSWORD"));
  EXPECT_FALSE(problem.contains("hunter2"));
}

}  // namespace
