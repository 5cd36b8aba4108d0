#include "IniTestFiles.h"
#include "app/Exceptions.h"
#include "app/iniClass.h"
#include "support/UnreadableFile.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Several writers of one preference file at once. Other runs of the program are other processes, so
// most writers here are forked copies of the test; a child uses only the preference file, never the
// QApplication or a thread of this process.

namespace {

using namespace std::chrono_literals;

// One-byte messages between the test and a child; each end closes with its object.
class Pipe
{
public:
    Pipe()
    {
        if (pipe2(myEnds, O_CLOEXEC) != 0)
            myEnds[0] = myEnds[1] = -1;
    }
    ~Pipe()
    {
        closeReading();
        closeWriting();
    }
    Pipe(const Pipe &) = delete;
    Pipe &operator=(const Pipe &) = delete;

    bool isValid() const { return myEnds[0] >= 0; }
    void send() const
    {
        const char byte = 1;
        while (write(myEnds[1], &byte, 1) < 0 && errno == EINTR) {
        }
    }
    /// Waits for a byte; false when every writing end has closed first.
    bool receive() const
    {
        char byte = 0;
        ssize_t got = 0;
        do
            got = read(myEnds[0], &byte, 1);
        while (got < 0 && errno == EINTR);
        return got == 1;
    }
    void closeReading() { closeEnd(0); }
    void closeWriting() { closeEnd(1); }

private:
    void closeEnd(int end)
    {
        if (myEnds[end] >= 0)
            close(myEnds[end]);
        myEnds[end] = -1;
    }

    int myEnds[2] = {-1, -1};
};

// A forked copy of the test that runs `work` and ends with its result as exit code, without running any
// of the test's own clean-up on its way out. A child that the test does not wait for is killed.
class ChildProcess
{
public:
    explicit ChildProcess(const std::function<int()> &work) : myPid(fork())
    {
        if (myPid != 0)
            return;
        int code = 3;
        try {
            code = work();
        } catch (...) {
        }
        std::_Exit(code);
    }
    ~ChildProcess()
    {
        if (myPid > 0) {
            kill(myPid, SIGKILL);
            waitpid(myPid, nullptr, 0);
        }
    }
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    /// Waits for the child's end: its exit code, -1 when it did not exit by itself.
    int exitCode()
    {
        const pid_t pid = std::exchange(myPid, -1);
        int status = 0;
        if (pid <= 0 || waitpid(pid, &status, 0) != pid)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t myPid;
};

// A writer that stops after reading the file, says so through `hasRead` and goes on to its write once
// `goOn` tells it to (or is closed).
class WriterStoppedAfterItsRead : public iniClass
{
public:
    WriterStoppedAfterItsRead(const QString &file, const Pipe &hasRead, const Pipe &goOn)
        : iniClass(file), myHasRead(hasRead), myGoOn(goOn)
    {}

protected:
    FileText readFile() const override
    {
        FileText text = iniClass::readFile();
        myHasRead.send();
        myGoOn.receive();
        return text;
    }

private:
    const Pipe &myHasRead;
    const Pipe &myGoOn;
};

class PreferenceWriters : public testing::Test
{
protected:
    QString path() const { return folder.filePath(QStringLiteral("Quendrel.ini")); }
    QString lockPath() const { return path() + QStringLiteral(".lock"); }
    QStringList folderEntries() const
    {
        return QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }

    QTemporaryDir folder;
};

// A lock file as a writer that died while holding it leaves it behind.
void LeaveALockOfADeadWriter(const QString &lockPath)
{
    ChildProcess writer([&] {
        static QLockFile lock(lockPath);
        return lock.tryLock() ? 0 : 1;
    });
    ASSERT_EQ(writer.exitCode(), 0);
    ASSERT_TRUE(QFileInfo::exists(lockPath));
}

} // namespace

TEST_F(PreferenceWriters, AWriteThatComesBetweenAnotherWritersReadAndWriteWaitsAndSaysWhyItGaveUp)
{
    WriteBytes(path(), Lines({"[PageSetup]", "Settings=old"}));
    Pipe hasRead, goOn;
    ASSERT_TRUE(hasRead.isValid() && goOn.isValid());
    ChildProcess first([&] {
        hasRead.closeReading();
        goOn.closeWriting();
        WriterStoppedAfterItsRead ini(path(), hasRead, goOn);
        ini.SetPreference(QStringLiteral("HolmesLayout"), QStringLiteral("CardWidth"), QStringLiteral("432"));
        return 0;
    });
    hasRead.closeWriting();
    goOn.closeReading();
    ASSERT_TRUE(hasRead.receive()) << "the first writer ended before reading the file";

    // The first writer now holds the text it read and is about to write it back with its own value.
    // A second write that went ahead now would be overwritten by it, without a word to anyone.
    iniClass second(path(), 50ms);
    const std::string reported = Reported<RuntimeException>(
        [&] { second.SetPreference(QStringLiteral("PageSetup"), QStringLiteral("Settings"), QStringLiteral("new")); });
    goOn.send();
    EXPECT_EQ(first.exitCode(), 0);

    EXPECT_EQ(reported, QStringLiteral("Error: Could not write %1: it is locked by another process (%2)")
                            .arg(path(), lockPath())
                            .toStdString());
    EXPECT_EQ(ReadBytes(path()), Lines({"[PageSetup]", "Settings=old", "[HolmesLayout]", "CardWidth=432"}));
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("Quendrel.ini")});
}

TEST_F(PreferenceWriters, WritersAtOnceKeepEveryOnesLastValues)
{
    constexpr int Writers = 4;
    constexpr int Keys = 6;
    constexpr int Rounds = 4;
    const auto section = [](int writer) {
        return writer % 2 == 0 ? QStringLiteral("PageSetup") : QStringLiteral("HolmesLayout");
    };
    // Keys of one length, so that none is the tail of another.
    const auto key = [](int writer, int k) { return QStringLiteral("Writer%1Key%2").arg(writer).arg(k); };
    // Here the writers wait as long as it takes: the test is about what each write keeps.
    const auto write = [&](iniClass &ini, int writer) {
        for (int round = 0; round < Rounds; ++round)
            for (int k = 0; k < Keys; ++k)
                ini.SetPreference(section(writer), key(writer, k), QString::number(round));
    };

    for (const bool inProcesses : {true, false}) {
        SCOPED_TRACE(inProcesses ? "each in a process of its own" : "threads sharing one object");
        QFile::remove(path());
        if (inProcesses) {
            std::vector<std::unique_ptr<ChildProcess>> writers;
            for (int w = 0; w < Writers; ++w)
                writers.push_back(std::make_unique<ChildProcess>([&, w] {
                    iniClass ini(path(), 10min);
                    write(ini, w);
                    return 0;
                }));
            for (int w = 0; w < Writers; ++w)
                EXPECT_EQ(writers[w]->exitCode(), 0) << "writer " << w;
        } else {
            iniClass shared(path(), 10min);
            std::atomic<int> failed = 0;
            std::vector<std::thread> writers;
            for (int w = 0; w < Writers; ++w)
                writers.emplace_back([&, w] {
                    try {
                        write(shared, w);
                    } catch (...) {
                        ++failed;
                    }
                });
            for (std::thread &writer : writers)
                writer.join();
            EXPECT_EQ(failed, 0);
        }

        const iniClass ini(path());
        for (int w = 0; w < Writers; ++w)
            for (int k = 0; k < Keys; ++k) {
                QString value;
                ini.GetPreference(section(w), key(w, k), value);
                EXPECT_EQ(value.toStdString(), std::to_string(Rounds - 1)) << key(w, k).toStdString();
            }
        const QByteArray text = ReadBytes(path());
        EXPECT_EQ(text.count('\r'), 2 + Writers * Keys);
        EXPECT_FALSE(text.contains('\n'));
        EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("Quendrel.ini")});
    }
}

TEST_F(PreferenceWriters, ALockLeftByAWriterThatDiedIsTakenOver)
{
    LeaveALockOfADeadWriter(lockPath());
    iniClass ini(path());
    EXPECT_EQ(Reported<RuntimeException>([&] {
                  ini.SetPreference(QStringLiteral("PageSetup"), QStringLiteral("Settings"), QStringLiteral("QUJD"));
              }),
              "nothing thrown");
    EXPECT_EQ(ReadBytes(path()), Lines({"[PageSetup]", "Settings=QUJD"}));
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("Quendrel.ini")});
}

TEST_F(PreferenceWriters, SomethingOtherThanAFileAtTheLockNamesDoesNotStopTheWrite)
{
    // Reading a FIFO would wait for a writer that never comes; the lock's helper file is only read
    // when the lock looks stale.
    struct Case
    {
        const UnreadableFile &thing;
        const char *suffix;
        bool staleLock;
    };
    const QByteArray old = Lines({"[PageSetup]", "Settings=old"});
    const Case cases[] = {
        {UnreadableFile::All[UnreadableFile::Folder], ".lock", false},
        {UnreadableFile::All[UnreadableFile::Fifo], ".lock", false},
        {UnreadableFile::All[UnreadableFile::LinkToDevZero], ".lock", false},
        {UnreadableFile::All[UnreadableFile::Fifo], ".lock.rmlock", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.thing.name) + " at " + c.suffix);
        WriteBytes(path(), old);
        if (c.staleLock)
            LeaveALockOfADeadWriter(lockPath());
        const QString junk = path() + QLatin1String(c.suffix);
        ASSERT_TRUE(c.thing.MakeAt(junk));
        const std::string before = Fingerprint(junk);

        iniClass ini(path());
        EXPECT_EQ(Reported<RuntimeException>([&] {
                      ini.SetPreference(QStringLiteral("PageSetup"), QStringLiteral("Settings"), QStringLiteral("new"));
                  }),
                  "nothing thrown");
        EXPECT_EQ(ReadBytes(path()), Lines({"[PageSetup]", "Settings=new"}));
        EXPECT_EQ(Fingerprint(junk), before);
        RemoveAt(junk);
        QFile::remove(lockPath());
        ASSERT_EQ(folderEntries(), QStringList{QStringLiteral("Quendrel.ini")});
    }
}
