// The stream end to end: the real program as the source of a private
// icecast2 on loopback, and ffmpeg as the listener, measured with sox.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>

#include <QDir>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>

#include "tests/e2e/ConsoleLines.h"
#include "tests/e2e/IcecastServer.h"
#include "tests/e2e/MorvaProcess.h"
#include "tests/e2e/MusicFolder.h"
#include "tests/e2e/StreamListener.h"
#include "tests/platform/cdplayer/DiscImage.h"
#include "tests/support/WaitUntil.h"

namespace {

using namespace std::chrono_literals;
using e2e::Morva;

constexpr int kCdHz = 1200;

// A tone as an MP3 file: sox makes it, lame encodes it at 128 kbit/s.
bool WriteTone(const QString& path, int rate, int channels, double hz, int seconds) {
  const QString wav = path + ".wav";
  const bool made =
      QProcess::execute("sox", {"-n", "-r", QString::number(rate), "-c", QString::number(channels), "-b", "16", wav,
                                "synth", QString::number(seconds), "sine", QString::number(hz), "vol", "0.5"}) == 0 &&
      QProcess::execute("lame", {"--quiet", "-b", "128", wav, path}) == 0;
  QFile::remove(wav);
  return made;
}

// What ffprobe reads of a stream: the ICY title and every frame's format.
QString Probe(const QString& url, const QStringList& what) {
  QProcess probe;
  probe.start("ffprobe", QStringList{"-v", "error"} + what + QStringList{"-of", "default=nw=1", url});
  probe.waitForFinished(15000);
  return QString::fromUtf8(probe.readAllStandardOutput());
}

class StreamTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ProgramFolder folder = MakeProgramFolder("stream");
    root_ = std::move(folder.root);
    program_ = folder.program;
    problem_ = folder.problem;
    if (!problem_.isEmpty()) return;
    // icecast2 run by root becomes nobody, who must reach its folder to log.
    QFile::setPermissions(root_->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                             QFileDevice::ExeGroup | QFileDevice::ExeOther);
    if (!WriteTone(folder.music + "Low Tone.mp3", 44100, 2, 440, 30) ||
        !WriteTone(folder.music + "High Tone.mp3", 44100, 2, 880, 30) ||
        !WriteTone(folder.music + "Mono Tone.mp3", 48000, 1, 660, 30)) {
      problem_ = "cannot make MP3 files (are sox and lame installed?)";
      return;
    }
    cue_ = QString::fromStdString(cdtest::WriteCueImage(root_->path().toStdString(), "disc", {{75 * 30, kCdHz, true}}));
  }
  static void TearDownTestSuite() { root_.reset(); }

  void SetUp() override {
    ASSERT_TRUE(problem_.isEmpty()) << problem_.toStdString();
    folder_ = root_->path() + "/t" + QString::number(++tests_);
    QDir().mkpath(folder_);
  }

  std::unique_ptr<IcecastServer> StartIcecast(const QString& name, const IcecastServer* relayOf = nullptr) {
    auto server = std::make_unique<IcecastServer>(folder_ + "/" + name);
    const QString problem = server->Start(relayOf);
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    return problem.isEmpty() ? std::move(server) : nullptr;
  }

  void StartMorva(const QStringList& more, const QByteArray& password = IcecastServer::kSourcePassword) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DBUS_SESSION_BUS_ADDRESS");
    environment.insert("MORVA_STREAM_PASSWORD", password);
    morva_.SetEnvironment(environment);
    morva_.KeepErrors();
    ASSERT_TRUE(morva_.Start(program_, QStringList{"--audio", "null", "--no-mpris", "--screen-name", "Joe"} + more,
                             root_->path() + "/music"));
    ASSERT_TRUE(morva_.WaitForLine("Joe: " + e2e::kBullet + " Loaded By:Joe")) << morva_.errors().toStdString();
  }

  void Say(const QByteArray& line, const QByteArray& reply) {
    morva_.Type(line);
    ASSERT_TRUE(morva_.WaitForLine(reply)) << "no reply " << reply.toStdString() << " to " << line.toStdString()
                                           << "\n" << morva_.errors().toStdString();
  }

  // Whether the listener hears the tone (or silence, at 0 Hz) within the next
  // `within` seconds of the stream: half a second of it, measured by sox.
  bool Hears(StreamListener& listener, double hz, double within = 12.0) {
    const std::size_t from = listener.Frames();
    const std::size_t step = FramesIn(0.5);
    for (std::size_t at = from; at < from + FramesIn(within); at += step / 2) {
      if (!listener.WaitForFrames(at + step, 15s)) return false;
      const SoxMeasure heard = MeasureWithSox(listener.Samples(), at, at + step);
      const bool match = hz == 0 ? heard.rms < 0.001 : heard.rms > 0.1 && std::abs(heard.hz - hz) < hz * 0.02;
      if (match) return true;
    }
    return false;
  }

  bool TitleBecomes(const QString& url, const QString& title) {
    return WaitUntil(
        [&] { return Probe(url, {"-show_entries", "format_tags=StreamTitle"}).contains("StreamTitle=" + title + "\n"); },
        10s);
  }

  static std::unique_ptr<QTemporaryDir> root_;
  static QString program_;
  static QString problem_;
  static QString cue_;
  static int tests_;
  QString folder_;
  MorvaProcess morva_;
};

std::unique_ptr<QTemporaryDir> StreamTest::root_;
QString StreamTest::program_;
QString StreamTest::problem_;
QString StreamTest::cue_;
int StreamTest::tests_ = 0;

TEST_F(StreamTest, TheListenerHearsEveryTrackThePauseAndTheCdAtOneFormat) {
  std::unique_ptr<IcecastServer> icecast = StartIcecast("icecast");
  ASSERT_TRUE(icecast);
  StartMorva({"--stream", icecast->SourceAddress(), "--cd", cue_});
  Say(".listen", Morva("Listen Along: " + icecast->Url().toUtf8()));
  StreamListener listener;
  ASSERT_TRUE(listener.Start(icecast->Url(), folder_ + "/heard1.raw"));
  EXPECT_TRUE(Hears(listener, 0)) << "silence before anything plays";

  Say(".play low", Morva("Playing [Low Tone]"));
  EXPECT_TRUE(Hears(listener, 440));
  EXPECT_TRUE(TitleBecomes(icecast->Url(), "Low Tone"));
  Say(".play high", Morva("Playing [High Tone]"));
  EXPECT_TRUE(Hears(listener, 880)) << "the same listener, still connected";
  EXPECT_TRUE(TitleBecomes(icecast->Url(), "High Tone"));

  Say(".pause", Morva("MP3 Player Paused"));
  EXPECT_TRUE(Hears(listener, 0));
  Say(".xpause", Morva("MP3 Player Unpaused"));
  EXPECT_TRUE(Hears(listener, 880));

  // 48 kHz mono: resampled and encoded, and the stream keeps its format.
  Say(".play mono", Morva("Playing [Mono Tone]"));
  EXPECT_TRUE(Hears(listener, 660));
  const QString format = Probe(icecast->Url(), {"-show_entries", "stream=sample_rate,channels"});
  EXPECT_EQ(format, "sample_rate=44100\nchannels=2\n");
  // Every frame of four seconds read from now, the burst of the past included.
  const QString frames = Probe(icecast->Url(), {"-read_intervals", "%+4", "-show_entries", "frame=channels"});
  EXPECT_GT(frames.count("channels=2"), 20) << frames.left(200).toStdString();
  EXPECT_FALSE(frames.contains(QRegularExpression("channels=(?!2)"))) << "the channels changed";

  Say(".stop", Morva("MP3 Now Stopped"));
  Say(".playcd", Morva("Now Playing Track 1"));
  EXPECT_TRUE(Hears(listener, kCdHz));
  EXPECT_TRUE(TitleBecomes(icecast->Url(), "Track 1"));
  EXPECT_TRUE(listener.Running()) << "the listener stayed connected throughout";
}

TEST_F(StreamTest, AfterIcecastIsKilledAndStartedAgainTheListenerHearsTheTrack) {
  std::unique_ptr<IcecastServer> icecast = StartIcecast("icecast");
  ASSERT_TRUE(icecast);
  StartMorva({"--stream", icecast->SourceAddress()});
  Say(".play low", Morva("Playing [Low Tone]"));
  {
    StreamListener listener;
    ASSERT_TRUE(listener.Start(icecast->Url(), folder_ + "/heard2.raw"));
    ASSERT_TRUE(Hears(listener, 440));
  }
  icecast->Kill();
  ASSERT_TRUE(morva_.WaitForErrorLine("morva: stream: lost Icecast at 127.0.0.1:" +
                                      QByteArray::number(icecast->Port()) +
                                      " (Socket error); the music plays on, trying again"))
      << morva_.errors().toStdString();
  ASSERT_TRUE(icecast->Start().isEmpty());
  ASSERT_TRUE(morva_.WaitForErrorLine("morva: stream: Icecast at 127.0.0.1:" + QByteArray::number(icecast->Port()) +
                                      " takes the stream again"))
      << morva_.errors().toStdString();
  StreamListener listener;
  ASSERT_TRUE(listener.Start(icecast->Url(), folder_ + "/heard3.raw"));
  EXPECT_TRUE(Hears(listener, 440));
  // The owner's player went on all along.
  Say(".pause", Morva("MP3 Player Paused"));
  EXPECT_EQ(morva_.errors().count("stream: lost"), 1);
  EXPECT_FALSE(morva_.errors().contains(IcecastServer::kSourcePassword));
}

TEST_F(StreamTest, AListenerOnARelayHearsTheTrack) {
  std::unique_ptr<IcecastServer> master = StartIcecast("master");
  ASSERT_TRUE(master);
  StartMorva({"--stream", master->SourceAddress()});
  Say(".play high", Morva("Playing [High Tone]"));
  std::unique_ptr<IcecastServer> relay = StartIcecast("relay", master.get());
  ASSERT_TRUE(relay);
  StreamListener listener;
  ASSERT_TRUE(WaitUntil([&] { return relay->HasSource(); }, 10s)) << "the relay has no stream";
  ASSERT_TRUE(listener.Start(relay->Url(), folder_ + "/heard4.raw"));
  EXPECT_TRUE(Hears(listener, 880));
}

TEST_F(StreamTest, ARefusedPasswordIsToldOnceAndTheMusicPlaysOn) {
  std::unique_ptr<IcecastServer> icecast = StartIcecast("icecast");
  ASSERT_TRUE(icecast);
  StartMorva({"--stream", icecast->SourceAddress()}, "not-the-password");
  ASSERT_TRUE(morva_.WaitForErrorLine(
      "morva: stream: Icecast at 127.0.0.1:" + QByteArray::number(icecast->Port()) +
      " refuses the source for /morva.mp3 (Login failed): a wrong MORVA_STREAM_PASSWORD, or another source holds "
      "the mount; trying again every minute"))
      << morva_.errors().toStdString();
  Say(".play low", Morva("Playing [Low Tone]"));
  Say(".listen", Morva("Listen Along: " + icecast->Url().toUtf8()));
  EXPECT_EQ(morva_.errors().count("refuses"), 1);
  EXPECT_FALSE(morva_.errors().contains("not-the-password"));
}

TEST_F(StreamTest, LocalStartsAPrivateServerAndStopsItAtTheEnd) {
  const int port = FreeLoopbackPort();
  const QString url = "http://127.0.0.1:" + QString::number(port) + "/morva.mp3";
  StartMorva({"--stream", "local:" + QString::number(port), "--stream-url", url + "?via=test"}, "");
  ASSERT_TRUE(morva_.WaitForErrorLine("morva: listeners connect to " + url.toUtf8() + "?via=test"));
  Say(".listen", Morva("Listen Along: " + url.toUtf8() + "?via=test"));
  Say(".play low", Morva("Playing [Low Tone]"));
  StreamListener listener;
  ASSERT_TRUE(listener.Start(url, folder_ + "/heard5.raw"));
  EXPECT_TRUE(Hears(listener, 440));
  morva_.Type("/quit");
  ASSERT_EQ(morva_.WaitForExit(), 0);
  QTcpServer again;
  EXPECT_TRUE(again.listen(QHostAddress::LocalHost, static_cast<quint16>(port))) << "icecast2 was left running";
}

// Faults of the command line end the start with status 2.
TEST_F(StreamTest, AnUnusableStreamEndsTheStart) {
  QTcpServer taken;
  ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
  QProcessEnvironment withoutIcecast = QProcessEnvironment::systemEnvironment();
  withoutIcecast.insert("PATH", folder_);
  struct Case {
    QStringList arguments;
    QProcessEnvironment environment;
    QByteArray error;
  };
  const QProcessEnvironment plain = QProcessEnvironment::systemEnvironment();
  const Case cases[] = {
      {{"--stream", "icecast://:8000/x"}, plain, "--stream takes icecast://"},
      {{"--stream", "icecast://source:secret@127.0.0.1/x"}, plain, "never from the command line"},
      {{"--stream", "local:" + QString::number(taken.serverPort())}, plain, "is taken"},
      {{"--stream", "local:0"}, plain, "is not a port"},
      {{"--stream", "local"}, withoutIcecast, "Debian's package icecast2"},
      {{"--stream-url", "http://x/y"}, plain, "--stream-url goes with --stream"},
  };
  for (const Case& c : cases) {
    QProcess morva;
    morva.setProcessEnvironment(c.environment);
    morva.start(program_, c.arguments + QStringList{"--audio", "null", "--no-mpris"});
    ASSERT_TRUE(morva.waitForFinished(15000)) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(morva.exitCode(), 2) << c.arguments.join(' ').toStdString();
    const QByteArray errors = morva.readAllStandardError();
    EXPECT_TRUE(errors.contains(c.error)) << c.arguments.join(' ').toStdString() << ": " << errors.toStdString();
    EXPECT_FALSE(errors.contains("secret"));
  }
}

}  // namespace
