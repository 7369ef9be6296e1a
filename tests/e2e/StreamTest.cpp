// The stream end to end: the real program as the source of a private
// icecast2 on loopback, and ffmpeg as the listener, measured with sox.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <iostream>
#include <memory>
#include <optional>

#include <QDir>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>

#include "tests/e2e/ConsoleLines.h"
#include "tests/e2e/HeadlessBrowser.h"
#include "tests/e2e/IcecastServer.h"
#include "tests/e2e/MorvaProcess.h"
#include "tests/e2e/MusicFolder.h"
#include "tests/e2e/SoundAnalysis.h"
#include "tests/e2e/SoundServer.h"
#include "tests/e2e/StreamListener.h"
#include "tests/platform/cdplayer/DiscImage.h"
#include "tests/support/DBusSession.h"
#include "tests/support/WaitUntil.h"

namespace {

using namespace std::chrono_literals;
using e2e::Morva;

constexpr int kCdHz = 1200;

// An MP3 file of tones one after the other, each `seconds` long: sox makes
// them, lame encodes them at 128 kbit/s.
bool WriteTones(const QString& path, int rate, int channels, const QList<double>& tones, int seconds) {
  QStringList parts;
  bool made = true;
  for (const double hz : tones) {
    parts << path + "." + QString::number(parts.size()) + ".wav";
    made = made && QProcess::execute("sox", {"-n", "-r", QString::number(rate), "-c", QString::number(channels), "-b",
                                             "16", parts.last(), "synth", QString::number(seconds), "sine",
                                             QString::number(hz), "vol", "0.5"}) == 0;
  }
  const QString wav = path + ".wav";
  made = made && QProcess::execute("sox", parts + QStringList{wav}) == 0 &&
         QProcess::execute("lame", {"--quiet", "-b", "128", wav, path}) == 0;
  for (const QString& part : parts + QStringList{wav}) QFile::remove(part);
  return made;
}

bool WriteTone(const QString& path, int rate, int channels, double hz, int seconds) {
  return WriteTones(path, rate, channels, {hz}, seconds);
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
        !WriteTone(folder.music + "Mono Tone.mp3", 48000, 1, 660, 30) ||
        !WriteTone(folder.music + "Long Tone.mp3", 44100, 2, 440, 90) ||
        !WriteTones(folder.music + "Halves Stereo.mp3", 44100, 2, {440, 880}, 20) ||
        !WriteTones(folder.music + "Halves At 48k.mp3", 48000, 1, {440, 880}, 20)) {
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

  // On the bus when given, with the desktop's player interface; else
  // without. Into the sound server when given; else to no sound output.
  void StartMorva(const QStringList& more, const QByteArray& password = IcecastServer::kSourcePassword,
                  const DBusSession* bus = nullptr, const SoundServer* sound = nullptr) {
    QProcessEnvironment environment = sound ? sound->Environment() : QProcessEnvironment::systemEnvironment();
    environment.remove("DBUS_SESSION_BUS_ADDRESS");
    if (bus) environment.insert("DBUS_SESSION_BUS_ADDRESS", bus->address());
    environment.insert("MORVA_STREAM_PASSWORD", password);
    morva_.SetEnvironment(environment);
    morva_.KeepErrors();
    const QStringList mpris = bus ? QStringList{} : QStringList{"--no-mpris"};
    const QStringList audio{"--audio", sound ? "pulse" : "null"};
    ASSERT_TRUE(morva_.Start(program_, QStringList{"--screen-name", "Joe"} + audio + mpris + more,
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

// Tracks of 440 Hz for 20 s, then 880 Hz: a seek from the desktop to the
// second half is heard at once, where playing on would take 10 s or more.
// One track goes out as its own frames, the other is encoded.
TEST_F(StreamTest, ASeekFromTheDesktopMovesTheStream) {
  DBusSession bus;
  ASSERT_TRUE(bus.problem().isEmpty()) << bus.problem().toStdString();
  std::unique_ptr<IcecastServer> icecast = StartIcecast("icecast");
  ASSERT_TRUE(icecast);
  StartMorva({"--stream", icecast->SourceAddress()}, IcecastServer::kSourcePassword, &bus);
  StreamListener listener;
  ASSERT_TRUE(listener.Start(icecast->Url(), folder_ + "/heard-seek.raw"));
  struct Case {
    QByteArray play;
    QByteArray title;
    QStringList seek;  // playerctl's: SetPosition, then Seek
  };
  const Case cases[] = {{".play halves stereo", "Halves Stereo", {"position", "25"}},
                        {".play halves at 48k", "Halves At 48k", {"position", "22+"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    Say(c.play, Morva("Playing [" + c.title + "]"));
    ASSERT_TRUE(Hears(listener, 440));
    const double before = bus.Playerctl("morva", {"position"}).toDouble();
    ASSERT_LT(before, 10.0) << "too late to tell a seek from playing on";
    int status = -1;
    bus.Playerctl("morva", c.seek, &status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(Hears(listener, 880, 5.0)) << "the seek from " << before << " s is not heard";
  }
}

// The owner's own sound, recorded from a private PulseAudio server's sink,
// goes on without a gap while Icecast is down and when it is back.
TEST_F(StreamTest, AfterIcecastIsKilledAndStartedAgainTheListenerHearsTheTrack) {
  SoundServer speakers(folder_ + "/s");
  const QString notRunning = speakers.Start();
  ASSERT_TRUE(notRunning.isEmpty()) << "the sound server does not run: " << notRunning.toStdString();
  std::unique_ptr<IcecastServer> icecast = StartIcecast("icecast");
  ASSERT_TRUE(icecast);
  StartMorva({"--stream", icecast->SourceAddress()}, IcecastServer::kSourcePassword, nullptr, &speakers);
  Say(".play long", Morva("Playing [Long Tone]"));
  {
    StreamListener listener;
    ASSERT_TRUE(listener.Start(icecast->Url(), folder_ + "/heard2.raw"));
    ASSERT_TRUE(Hears(listener, 440));
  }
  const std::size_t killed = speakers.Frames();
  icecast->Kill();
  ASSERT_TRUE(morva_.WaitForErrorLine("morva: stream: lost Icecast at 127.0.0.1:" +
                                      QByteArray::number(icecast->Port()) +
                                      " (Socket error); the music plays on, trying again"))
      << morva_.errors().toStdString();
  ASSERT_TRUE(icecast->Start().isEmpty());
  // The tries come 1, 2, 4, 8 and 16 s apart: on a busy machine the server
  // may be back just after one, and the next comes up to 16 s later.
  ASSERT_TRUE(morva_.WaitForErrorLine("morva: stream: Icecast at 127.0.0.1:" + QByteArray::number(icecast->Port()) +
                                          " takes the stream again",
                                      40000))
      << morva_.errors().toStdString();
  StreamListener listener;
  ASSERT_TRUE(listener.Start(icecast->Url(), folder_ + "/heard3.raw"));
  EXPECT_TRUE(Hears(listener, 440));
  // The owner heard the track all along: from a second before the kill to now.
  const std::size_t now = speakers.Frames();
  const sound::Samples heard = speakers.Left();
  const std::size_t from = killed - std::min(killed, sound::FramesOf(1.0));
  ASSERT_GT(sound::SecondsOf(now - from), 2.0);
  std::cout << "the owner's sound measured over " << sound::SecondsOf(now - from) << " s around the outage\n";
  EXPECT_NEAR(sound::ToneHz(heard, from, now), 440.0, 2.0);
  const std::vector<sound::Run> gaps = sound::SilentRuns(heard, from, now, sound::FramesOf(0.005));
  EXPECT_TRUE(gaps.empty()) << gaps.size() << " gaps in the owner's sound, the first at "
                            << sound::SecondsOf(gaps.front().begin) << " s, "
                            << sound::SecondsOf(gaps.front().frames) * 1000 << " ms long; Icecast was killed at "
                            << sound::SecondsOf(killed) << " s";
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

// A real browser: the stream in a page's <audio> element plays on, with no
// media error.
TEST_F(StreamTest, ABrowserPlaysTheStreamInAnAudioElement) {
  std::unique_ptr<IcecastServer> icecast = StartIcecast("icecast");
  ASSERT_TRUE(icecast);
  StartMorva({"--stream", icecast->SourceAddress()});
  Say(".play low", Morva("Playing [Low Tone]"));
  const QString page = folder_ + "/listen.html";
  QFile file(page);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QStringLiteral("<!doctype html><title>Listen along</title>\n"
                            "<audio id=\"stream\" src=\"%1\" autoplay></audio>\n"
                            "<script>\n"
                            "const errors = [];\n"
                            "const audio = document.getElementById('stream');\n"
                            "audio.addEventListener('error', () => errors.push(audio.error ? audio.error.code : 0));\n"
                            "</script>\n")
                 .arg(icecast->Url())
                 .toUtf8());
  file.close();

  HeadlessBrowser browser(folder_ + "/browser");
  bool cannotStart = false;
  const QString problem = browser.Start(&cannotStart);
  if (cannotStart) GTEST_SKIP() << "Chromium cannot run here: " << problem.toStdString();
  ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
  ASSERT_TRUE(browser.Navigate(QUrl::fromLocalFile(page).toString()));
  const auto currentTime = [&] { return browser.Evaluate("audio.currentTime").toDouble(-1.0); };
  double first = -1.0;
  const auto failed = [&] { return browser.Evaluate("errors.length").toInt() > 0; };
  ASSERT_TRUE(WaitUntil([&] { return (first = currentTime()) > 1.0 || failed(); }, 30s) && !failed())
      << "currentTime stays at " << first << "; errors: "
      << browser.Evaluate("JSON.stringify(errors)").toString().toStdString();
  // And it goes on moving: the stream keeps coming.
  double later = first;
  EXPECT_TRUE(WaitUntil([&] { return (later = currentTime()) > first + 2.0; }, 30s))
      << "currentTime went from " << first << " to " << later;
  EXPECT_EQ(browser.Evaluate("JSON.stringify(errors)").toString(), "[]");
  EXPECT_EQ(browser.Evaluate("audio.paused").toBool(true), false);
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
