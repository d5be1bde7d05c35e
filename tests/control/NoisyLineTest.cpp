// The device controller on a line that damages commands and answers: misdirected writes put right
// or named, doubtful reads read again, and the line's trouble said.
#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "FakeTransport.h"
#include "RecordingLog.h"
#include "control/DeviceController.h"
#include "control/DeviceView.h"
#include "model/ModuleSettings.h"
#include "model/SettingsHistory.h"

namespace {

class TQuietView : public TQuietDeviceView {
  public:
    void SetOperationProgress(const TOperationProgress& progress) override {
        LastText = OperationProgressText(progress);
    }

    std::string LastText;
};

// A module of object 7 whose memory is a cell per written item ("A23" holds "4"); it carries out
// what it receives and echoes it. Damage is scripted per command sent: the first sends of a
// command arrive as the texts given, and the first answers of a read carry the values given.
class NoisyLineTest : public ::testing::Test {
  protected:
    NoisyLineTest()
        : m_controller(
              m_line, [](const std::string&) {}, m_log, 7, m_view) {
        m_line.SetDefaultReply([this](const std::string& sent) -> std::optional<std::string> {
            std::string received = sent;
            if (auto damage = m_arrivesAs.find(sent);
                damage != m_arrivesAs.end() && !damage->second.empty()) {
                received = damage->second.front();
                damage->second.pop_front();
            }
            const std::string command = received.substr(3, received.size() - 4);
            if (received.rfind(m_prefix, 0) != 0) {
                return std::nullopt;
            }
            if (command.rfind("o=", 0) == 0) {
                m_prefix = "*" + command.substr(2);
                return received + "\nOK\r\n";
            }
            if (const std::size_t equals = command.find('='); equals != std::string::npos) {
                m_cells[command.substr(0, equals)] = command.substr(equals + 1);
                return received + "\nOK\r\n";
            }
            std::string value = Read(command);
            if (auto values = m_readGives.find(command);
                values != m_readGives.end() && !values->second.empty()) {
                value = values->second.front();
                values->second.pop_front();
            }
            return received + "\n" + value + "\r\nOK\r\n";
        });
        m_relay.Number = 3;
    }

    std::string Read(const std::string& command) const {
        switch (command[0]) {
            case 'T':
                return "00 00 00 00 00";
            case 'o':
                return m_prefix.substr(1);
            case 'C':
            case 'Y':
            case 'P':
            case 'F':
            case 'W':
                return Cell(command + "0") + Cell(command + "1");
            default: {
                std::string row;
                for (int i = 0; i < kTableWidth; ++i) {
                    row += (i == 0 ? "" : " ") + Cell(command + "0123456789ABCDEF"[i]);
                }
                return row;
            }
        }
    }

    std::string Cell(const std::string& key) const {
        const auto cell = m_cells.find(key);
        return cell == m_cells.end() ? "0" : cell->second;
    }

    std::size_t SentCount(const std::string& framed) const {
        return static_cast<std::size_t>(
            std::count(m_line.Sent().begin(), m_line.Sent().end(), framed));
    }

    bool LogHas(const std::string& text) const {
        for (const std::string& line : m_log.Rendered()) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    TFakeTransport m_line;
    TRecordingLog m_log;
    TQuietView m_view;
    std::map<std::string, std::deque<std::string>> m_arrivesAs;
    std::map<std::string, std::deque<std::string>> m_readGives;
    std::map<std::string, std::string> m_cells;
    // The module answers only commands that begin with its own number.
    std::string m_prefix = "*07";
    TDeviceController m_controller;
    TRelaySettings m_relay;
};

const std::string kUnknown =
    ": значение в модуле неизвестно — команда могла дойти до модуля искажённой; прочитайте "
    "страницу";

}  // namespace

// Zone 4 alarm of relay 3 (A23, code 2) arrives as a write of relay 4 (A33): the module wrote the
// wrong place, and the tool must neither count its own place written on that echo nor leave the
// other place wrong without a word.
TEST_F(NoisyLineTest, AMisdirectedWriteIsPutRightOrNamed) {
    const struct {
        const char* Name;
        // Relay 4 was read in this connection before the write (its value known).
        bool OtherRelayKnown;
        // What the module holds at relay 4's zone 4 at the end, and the error lines.
        std::string Relay4Zone4;
        std::vector<std::string> Errors;
    } cases[] = {
        {"the value the module held is known: it is written back", true, "1", {}},
        {"nothing is known of the place: it is named",
         false,
         "2",
         {"Реле 4: Зоны, Тревоги, зона 4" + kUnknown}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        m_cells = {{"A33", "1"}};
        TDeviceController controller(
            m_line, [](const std::string&) {}, m_log, 7, m_view);
        TRelaySettings relay4;
        relay4.Number = 4;
        if (c.OtherRelayKnown) {
            controller.ReadRelay(relay4);
        }
        m_arrivesAs = {{"*07A23=2\r", {"*07A33=2\r"}}};
        TRelaySettings relay3;
        relay3.Number = 3;
        relay3.Zone(zeAlarm, 4) = rrOff;
        controller.ClearErrors();
        controller.WriteRelay(relay3);
        EXPECT_EQ(Cell("A23"), "2");
        EXPECT_EQ(Cell("A33"), c.Relay4Zone4);
        EXPECT_EQ(controller.GetErrors(), c.Errors);
        // The tool's own place counted only on its own echo; the other place is known only once
        // it was written back.
        EXPECT_EQ(controller.KnownValues().Values().Relays[2].Zone(zeAlarm, 4), rrOff);
        EXPECT_EQ(controller.KnownValues().Known(4, ZonePlace(zeAlarm, 4)), c.OtherRelayKnown);
    }
}

// In a write of the whole module the place a damaged command hit gets the value the write means
// to give it: at once when its own write went before, by its own write when that is still to come.
TEST_F(NoisyLineTest, AMisdirectedWriteInAWholeWriteGetsTheFilesValue) {
    TModuleSettings module;
    module.Common.ObjectNumber = "07";
    module.Relays[0].Zone(zeAlarm, 4) = rrOnTimed;  // A03=1, written before relay 3's
    module.Relays[2].Zone(zeAlarm, 4) = rrOff;      // A23=2
    module.Relays[4].Zone(zeAlarm, 4) = rrNone;     // A43=4, written after
    m_arrivesAs = {{"*07A23=2\r", {"*07A03=2\r", "*07A43=2\r"}}};
    m_controller.WriteModule(module);
    EXPECT_TRUE(m_controller.GetErrors().empty());
    EXPECT_EQ(Cell("A03"), "1");
    EXPECT_EQ(Cell("A23"), "2");
    EXPECT_EQ(Cell("A43"), "4");
    // Relay 1's place was written twice, relay 5's once: its own write came after the damage.
    EXPECT_EQ(SentCount("*07A03=1\r"), 2u);
    EXPECT_EQ(SentCount("*07A43=4\r"), 1u);
    EXPECT_EQ(SentCount("*07A23=2\r"), 3u);
    EXPECT_TRUE(LogHas("записываю его снова: Реле 1: Зоны, Тревоги, зона 4"));
    EXPECT_TRUE(m_controller.KnownValues().WholeModuleKnown());
    EXPECT_TRUE(m_controller.KnownValues().UnwrittenPlaces(module).Empty());
}

// The object number's write arrives as another number: the module is reached there and given its
// number back, and the write goes on under the number it had.
TEST_F(NoisyLineTest, ANumberTakenFromADamagedCommandIsGivenBack) {
    TModuleSettings module;
    module.Common.ObjectNumber = "07";
    m_arrivesAs = {{"*07o=07\r", {"*07o=05\r"}}};
    m_controller.WriteModule(module);
    EXPECT_EQ(m_prefix, "*07");
    EXPECT_TRUE(m_controller.GetErrors().empty())
        << ::testing::PrintToString(m_controller.GetErrors());
    EXPECT_EQ(m_controller.Device().GetObjectNumber(), 7);
    EXPECT_EQ(SentCount("*05o=07\r"), 1u);
    EXPECT_TRUE(LogHas("Команда могла изменить номер объекта на 5, возвращаю номер 7"));
}

// A damaged digit that is still a valid code shows only as two reads that differ.
TEST_F(NoisyLineTest, ReadsAreTrustedOnlyOnceTwoAgreeWhenTheLineIsDoubtful) {
    const std::string good = "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1";
    const std::string bad = "1 1 1 1 3 1 1 1 1 1 1 1 1 1 1 1";
    m_cells.clear();
    for (const char* item :
         {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F"}) {
        m_cells[std::string("A2") + item] = "1";
    }
    const struct {
        const char* Name;
        TReadCheck Check;
        // The first reads of A2 give these values, and the first send of R2 arrives damaged.
        std::deque<std::string> Reads;
        bool DamagedEcho;
        std::size_t A2Reads;
        std::size_t R2Sends;
        bool Taken;
    } cases[] = {
        {"a clean line: one read of each list",
         TReadCheck::IfLineTroubled,
         {bad},
         false,
         1,
         1,
         true},
        {"a wrong echo: every list read again, the differing one until two agree",
         TReadCheck::IfLineTroubled,
         {bad},
         true,
         3,
         3,
         true},
        {"asked for: every list read twice", TReadCheck::Always, {}, false, 2, 2, true},
        {"no two reads agree in five: the row stays",
         TReadCheck::Always,
         {bad, good.substr(0, 30) + "2", good.substr(0, 30) + "3", good.substr(0, 30) + "4",
          "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"},
         false,
         5,
         2,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TDeviceController controller(
            m_line, [](const std::string&) {}, m_log, 7, m_view);
        controller.SetReadCheck(c.Check);
        m_readGives = {{"A2", c.Reads}};
        m_arrivesAs.clear();
        if (c.DamagedEcho) {
            m_arrivesAs["*07R2\r"] = {"*07R3\r"};
        }
        const std::size_t a2Before = SentCount("*07A2\r");
        const std::size_t r2Before = SentCount("*07R2\r");
        TRelaySettings relay;
        relay.Number = 3;
        relay.ZoneRow(zeAlarm).fill(rrNone);
        controller.ReadRelay(relay);
        EXPECT_EQ(SentCount("*07A2\r") - a2Before, c.A2Reads);
        EXPECT_EQ(SentCount("*07R2\r") - r2Before, c.R2Sends);
        if (c.Taken) {
            EXPECT_EQ(
                relay.Zone(zeAlarm, 5),
                c.Check == TReadCheck::IfLineTroubled && !c.DamagedEcho ? rrOn1Hz : rrOnTimed);
            EXPECT_TRUE(controller.GetErrors().empty());
        } else {
            EXPECT_EQ(relay.Zone(zeAlarm, 5), rrNone);
            EXPECT_EQ(
                controller.GetErrors(),
                std::vector<std::string>{
                    "Ошибка при чтении параметра \"Реле 3: Зоны, Тревоги\": чтения не совпали"});
        }
    }
}

TEST_F(NoisyLineTest, AnOperationThatMetTroubleSaysItInTheLogAndTheProgress) {
    m_relay.Duration = 10;
    m_controller.WriteRelay(m_relay);
    EXPECT_FALSE(LogHas("Линия с помехами"));
    EXPECT_FALSE(m_controller.OperationLineCounts().AnyTrouble());
    EXPECT_EQ(m_controller.OperationLineCounts().Commands, 107);

    m_arrivesAs = {{"*07A20=0\r", {"*07A21=0\r"}}, {"*07M2F=0\r", {"*07M3F=0\r"}}};
    m_controller.ClearErrors();
    m_controller.WriteRelay(m_relay);
    const TLineCounts counts = m_controller.OperationLineCounts();
    EXPECT_EQ(counts.Repeats, 2);
    EXPECT_EQ(counts.WrongEchoes, 2);
    EXPECT_TRUE(LogHas("error: Запись: Линия с помехами: 2 повтора на 1"));
    EXPECT_NE(m_view.LastText.find("\nЛиния с помехами: 2 повтора"), std::string::npos);
    // The connection's totals hold both operations.
    EXPECT_EQ(m_controller.ConnectionLineCounts().Repeats, 2);
    EXPECT_GE(m_controller.ConnectionLineCounts().Commands, 214);
}
