// One settings set written to modules one after another over one open port, against the module
// emulator on a pseudo-terminal: what each module holds after, what its row says, and that a
// module is never given a number twice.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "RecordingLog.h"
#include "control/DeviceView.h"
#include "control/ModuleBatch.h"
#include "control/ModulePort.h"
#include "emulator/ModuleEmulator.h"
#include "transport/ModuleLine.h"

namespace {

// Settings that differ from a fresh module in every relay and in the number.
TModuleSettings Template() {
    TModuleSettings settings;
    settings.Common.ObjectNumber = "42";
    for (int n = 1; n <= kRelayCount; ++n) {
        TRelaySettings& relay = settings.Relays.at(n - 1);
        relay.Duration = 10 + n;
        relay.Zones.at(0).at(n) = 2;
        relay.Partitions.at(2).at(15) = 4;
        relay.YesOf(rcFire) = 1;
    }
    return settings;
}

// The view of a run: it stops the run once the given number of progress steps went by.
class TStoppingView : public TQuietDeviceView {
  public:
    void SetOperationProgress(const TOperationProgress& /*progress*/) override { ++m_steps; }
    bool CancelRequested() override { return StopAfter >= 0 && m_steps >= StopAfter; }
    TRenumberAnswer ConfirmRenumber(int /*from*/, int /*to*/) override {
        ++RenumberQuestions;
        return TRenumberAnswer::Cancel;
    }

    int StopAfter = -1;
    int RenumberQuestions = 0;

  private:
    int m_steps = 0;
};

class ModuleBatchTest : public ::testing::Test {
  protected:
    void StartModule(int objectNumber, const TModuleFaults& faults = {}) {
        TEmulatorOptions options;
        options.Pacing = false;
        options.Behaviour.Faults = faults;
        m_module = std::make_unique<TModuleEmulator>(options, PowerUpState(objectNumber));
        m_port.Open(m_module->DevicePath(), kAnswerTimeoutMs);
    }
    TModuleBatch Batch(bool onlyDiffering, TBatchBackup backup = {}) {
        return TModuleBatch(
            m_port, kAnswerTimeoutMs, m_log, m_view,
            TBatchSettings{Template(), TModuleValueSet::Whole(), onlyDiffering, std::move(backup)});
    }
    // The module's relays as the template gives them.
    void ExpectTemplateRelays() const {
        const TModuleState state = m_module->Snapshot();
        for (int n = 1; n <= kRelayCount; ++n) {
            EXPECT_EQ(state.Relays.at(n - 1), Template().Relays.at(n - 1)) << "relay " << n;
        }
    }

    std::unique_ptr<TModuleEmulator> m_module;
    TComPort m_port;
    TRecordingLog m_log;
    TStoppingView m_view;
};

TEST_F(ModuleBatchTest, EachModuleOfTheListKeepsItsNumberAndASilentOneIsSaid) {
    StartModule(10);
    std::vector<std::string> backups;
    TModuleBatch batch =
        Batch(false, [&](const TModuleSettings& module, int number, const std::string& version) {
            // The copy is the module as it was before the write.
            EXPECT_EQ(module.Relays.at(0).Duration, 0);
            backups.push_back(std::to_string(number) + " " + version);
            return "/backups/" + std::to_string(number);
        });
    std::vector<int> told;
    const std::vector<TBatchModuleRow> rows =
        WriteModules(batch, {10, 11}, true,
                     [&](const TBatchModuleRow& row) { told.push_back(row.ObjectNumber); });

    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(told, (std::vector<int>{10, 11}));
    EXPECT_EQ(rows[0].Result, TBatchResult::Checked) << rows[0].Reason;
    EXPECT_EQ(BatchResultText(rows[0]), "записано и проверено");
    EXPECT_EQ(rows[0].Version, "VER 08.00");
    EXPECT_EQ(rows[0].BackupPath, "/backups/10");
    // Every relay value, and not the number.
    EXPECT_EQ(rows[0].ValuesWritten, 5 * 107);
    EXPECT_FALSE(rows[0].GivenNumber);
    EXPECT_EQ(rows[1].Result, TBatchResult::Silent);
    EXPECT_EQ(BatchResultText(rows[1]), "не отвечает");
    EXPECT_EQ(backups, (std::vector<std::string>{"10 VER 08.00"}));
    EXPECT_EQ(m_module->Snapshot().ObjectNumber, 10);
    ExpectTemplateRelays();
    EXPECT_EQ(m_view.RenumberQuestions, 0);
}

TEST_F(ModuleBatchTest, AFailedModuleEndsTheListUnlessItGoesOn) {
    StartModule(10);
    TModuleBatch batch = Batch(true);
    EXPECT_EQ(WriteModules(batch, {11, 10}, false, {}).size(), 1U);
    const std::vector<TBatchModuleRow> rows = WriteModules(batch, {11, 10}, true, {});
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[1].Result, TBatchResult::Checked) << rows[1].Reason;
}

TEST_F(ModuleBatchTest, OnlyWhatDiffersIsWrittenTheSecondTime) {
    StartModule(10);
    TModuleBatch batch = Batch(true);
    EXPECT_EQ(batch.WriteKeepingNumber(10).Result, TBatchResult::Checked);
    const TBatchModuleRow again = batch.WriteKeepingNumber(10);
    EXPECT_EQ(again.Result, TBatchResult::Checked) << again.Reason;
    EXPECT_EQ(again.ValuesWritten, 0);
    // Nothing written, so no copy is needed either.
    EXPECT_TRUE(again.BackupPath.empty());
}

TEST_F(ModuleBatchTest, ABackupThatFailsKeepsTheModuleAsItWas) {
    StartModule(10);
    TModuleBatch batch =
        Batch(true, [](const TModuleSettings&, int, const std::string&) -> std::string {
            throw std::runtime_error("Резервная копия не сохранена: диск полон");
        });
    const TBatchModuleRow row = batch.WriteKeepingNumber(10);
    EXPECT_EQ(row.Result, TBatchResult::Failed);
    EXPECT_EQ(BatchResultText(row), "ошибка: Резервная копия не сохранена: диск полон");
    EXPECT_EQ(m_module->Snapshot(), PowerUpState(10));
}

TEST_F(ModuleBatchTest, AModuleThatDoesNotTakeAValueFailsItsCheck) {
    TModuleFaults faults;
    faults.IgnoreWriteLetters = "T";
    StartModule(10, faults);
    TModuleBatch batch = Batch(false);
    const TBatchModuleRow row = batch.WriteKeepingNumber(10);
    EXPECT_EQ(row.Result, TBatchResult::Failed);
    EXPECT_EQ(BatchResultText(row),
              "ошибка: не записан параметр \"Реле 1: Длительность\": модуль не ответил вовремя");
}

TEST_F(ModuleBatchTest, ACancelEndsTheModuleAndTheList) {
    StartModule(10);
    m_view.StopAfter = 100;
    TModuleBatch batch = Batch(false);
    const std::vector<TBatchModuleRow> rows = WriteModules(batch, {10, 10}, true, {});
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].Result, TBatchResult::Cancelled);
    EXPECT_EQ(BatchResultText(rows[0]), "отменено");
    // The module was let go: it answers a new connection at once.
    m_view.StopAfter = -1;
    EXPECT_TRUE(Batch(false).Answers(10));
}

TEST_F(ModuleBatchTest, TheBenchGivesTheNextNumberWithoutAsking) {
    StartModule(1);
    TModuleBatch batch = Batch(true);
    std::vector<TBenchState> states;
    TBenchEvents events;
    events.StateChanged = [&](TBenchState state, int) { states.push_back(state); };
    const std::vector<TBatchModuleRow> rows = RunBench(batch, 1, {11}, events);
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].Result, TBatchResult::Checked) << rows[0].Reason;
    EXPECT_EQ(rows[0].ObjectNumber, 1);
    EXPECT_EQ(rows[0].GivenNumber, 11);
    EXPECT_EQ(m_module->Snapshot().ObjectNumber, 11);
    ExpectTemplateRelays();
    EXPECT_EQ(m_view.RenumberQuestions, 0);
    // The list ended with this module: nobody waits for it to go.
    EXPECT_EQ(states,
              (std::vector<TBenchState>{TBenchState::WaitingForModule, TBenchState::Writing}));
}

TEST_F(ModuleBatchTest, AFailedModuleOnTheBenchIsNotTakenAgain) {
    TModuleFaults faults;
    faults.IgnoreWriteLetters = "T";
    StartModule(1, faults);
    TModuleBatch batch = Batch(true);
    int pauses = 0;
    TBenchEvents events;
    // The module stays on the line: the bench must only wait, never write it again.
    events.Pause = [&](std::chrono::milliseconds) { return ++pauses < 6; };
    const std::vector<TBatchModuleRow> rows = RunBench(batch, 1, {11, 12}, events);
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].Result, TBatchResult::Failed);
    // The number went out before the values that failed, and is not given again.
    EXPECT_EQ(rows[0].GivenNumber, 11);
    EXPECT_EQ(m_module->Snapshot().ObjectNumber, 11);
}

}  // namespace
