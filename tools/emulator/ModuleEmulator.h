// The relay module on a pseudo-terminal: a serving thread that answers the tool like the module.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "emulator/LineNoise.h"
#include "emulator/ModuleEngine.h"
#include "emulator/ModuleLine.h"
#include "emulator/PseudoTerminal.h"
#include "emulator/Transcript.h"
#include "transport/ModuleLine.h"

struct TEmulatorOptions {
    // How the module answers when the emulator is given a module's memory alone.
    TModuleBehaviour Behaviour;
    // Answers leave no earlier than a 19200-baud line would deliver command and answer.
    bool Pacing = true;
    int ReplyDelayMs = 0;
    // Answers trickle out a few bytes at a time.
    bool Split = false;
    // After this many command lines the emulator closes its side; 0 never.
    int HangUpAfter = 0;
    // Where to write the transcript; empty for none.
    std::string TranscriptFile;
    // Bit flips on the line, both ways; the default damages nothing.
    TLineNoiseOptions LineNoise;
};

class TModuleEmulator {
  public:
    static constexpr int kBaudRate = kModuleBaudRate;
    static constexpr int kBitsPerByte = 10;
    static constexpr std::size_t kSplitChunk = 3;
    // Without pacing, split chunks still need a gap or they would merge again in the buffer.
    static constexpr std::chrono::milliseconds kSplitGap{2};
    // How long a hang-up waits for the tool to read the last answer before it cuts the line.
    static constexpr std::chrono::milliseconds kHangUpGrace{1000};

    // Opens the pseudo-terminal and the transcript (std::runtime_error on failure) and starts
    // serving one module that answers as options.Behaviour says.
    TModuleEmulator(const TEmulatorOptions& options, TModuleState state);
    // The same with these modules plugged in, in this order, each answering as its own behaviour
    // says; options.Behaviour is not used. An empty list starts with nothing plugged in.
    TModuleEmulator(TEmulatorOptions options, std::vector<TPluggedModule> modules);
    ~TModuleEmulator();
    TModuleEmulator(const TModuleEmulator&) = delete;
    TModuleEmulator& operator=(const TModuleEmulator&) = delete;

    // The device file the tool opens.
    const std::string& DevicePath() const { return m_devicePath; }

    // Ends serving and joins the thread; the state stays readable. Safe to call twice.
    void Stop();

    // A copy of the first module's memory as of the last completed exchange: the module plugged
    // in first, even once it is unplugged; an empty memory when none ever was.
    TModuleState Snapshot() const;
    // The memory of every module now plugged in, in plug order.
    std::vector<TModuleState> Snapshots() const;
    // The memory of the first module now plugged in at the object number.
    std::optional<TModuleState> SnapshotOf(std::int32_t objectNumber) const;
    // Every module ever plugged in, in plug order, unplugged ones with the memory they left with.
    std::vector<TModuleRecord> ModuleRecords() const;
    std::size_t PluggedCount() const;

    // Plugs a module in while the line serves; it hears the bytes that arrive from now on.
    void Plug(TModuleState state, TModuleBehaviour behaviour);
    // Takes away every module now plugged in, as when the cable is pulled out of them all; an
    // answer already on its way still goes out. Gives their object numbers, in plug order.
    std::vector<std::int32_t> Unplug();
    // Command lines received so far, answered or not.
    int CommandCount() const { return m_commandCount.load(); }
    bool HasHungUp() const { return m_hungUp.load(); }
    // Bytes the line noise damaged so far in the direction.
    std::uint64_t DamagedBytes(TLineDirection direction) const {
        return m_noise.DamagedBytes(direction);
    }

  private:
    using TClock = std::chrono::steady_clock;

    void Serve();
    void Handle(TExchange& exchange, TClock::time_point firstByte);
    void SendAnswer(const std::string& answer, std::size_t commandBytes,
                    TClock::time_point firstByte);
    // Waits until the moment or until Stop; false when stopped.
    bool WaitUntil(TClock::time_point moment);
    bool WriteAll(const char* data, std::size_t size);
    // Gives the tool time to read the last answer, then closes the line.
    void HangUp();
    bool Stopping() const { return m_stopping.load(); }

    TEmulatorOptions m_options;
    TLineNoise m_noise;
    TPseudoTerminal m_terminal;
    std::string m_devicePath;
    std::unique_ptr<TTranscript> m_transcript;
    TFileDescriptor m_wake;
    TClock::time_point m_lineFree{};

    // The serving thread feeds the line byte by byte while other threads plug, unplug and read.
    mutable std::mutex m_lineLock;
    TModuleLine m_line;
    std::atomic<int> m_commandCount{0};
    std::atomic<bool> m_hungUp{false};
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};
