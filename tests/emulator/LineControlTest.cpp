// The standard-input commands that plug modules into the emulator's line and take them away.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ToolEnd.h"
#include "emulator/LineControl.h"
#include "emulator/ModuleEmulator.h"

namespace {

using TKind = TLineControlCommand::TKind;

TEST(LineControl, ReadsPlugAndUnplugLines) {
    struct TCase {
        const char* Line;
        TLineControlCommand Expected;
    };
    const TCase cases[] = {
        {"unplug", {TKind::Unplug, std::nullopt, {}}},
        {"  unplug \r", {TKind::Unplug, std::nullopt, {}}},
        {"plug", {TKind::Plug, std::nullopt, {}}},
        {"plug 12", {TKind::Plug, 12, {}}},
        {"plug\t007  silent", {TKind::Plug, 7, {true, ""}}},
        {"plug 0 ignore-writes=AT", {TKind::Plug, 0, {false, "AT"}}},
        {"plug 999999999 ignore-writes=A silent", {TKind::Plug, 999'999'999, {true, "A"}}},
        {"plug silent", {TKind::Plug, std::nullopt, {true, ""}}},
    };
    for (const TCase& good : cases) {
        SCOPED_TRACE(good.Line);
        EXPECT_EQ(ParseLineControl(good.Line), good.Expected);
    }
    for (const char* blank : {"", "   ", "\t\r"})
        EXPECT_EQ(ParseLineControl(blank), std::nullopt);
}

TEST(LineControl, RefusesWhatItCannotCarryOut) {
    const char* refused[] = {
        "unplug 12",
        "unplug all",
        "plug 1000000000",
        "plug -1",
        "plug 12 13",
        "plug 12 loud",
        "plug 12 silent silent",
        "plug 12 ignore-writes=",
        "plug 12 ignore-writes=A ignore-writes=B",
        "plug12",
        "Plug",
        "plugs",
        "frobnicate",
    };
    for (const char* line : refused) {
        SCOPED_TRACE(line);
        EXPECT_THROW(ParseLineControl(line), std::invalid_argument);
    }
}

TEST(LineControl, InputFallsIntoLinesHoweverItArrives) {
    TControlInput input;
    std::vector<std::string> lines;
    for (const char* piece : {"plu", "g 12\r", "\nunplug\n\n", "plug"}) {
        input.Append(piece);
        while (const auto line = input.NextLine())
            lines.push_back(*line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"plug 12", "unplug", ""}));
    EXPECT_EQ(input.TakeRest(), "plug");
    EXPECT_EQ(input.TakeRest(), "");
}

TEST(LineControl, CarriesCommandsOutOnTheLineAndReportsEach) {
    TEmulatorOptions options;
    options.Pacing = false;
    TModuleEmulator emulator(options, {{PowerUpState(11), {}}, {PowerUpState(12), {}}});
    TPlugDefaults defaults{11, {}};
    defaults.Behaviour.Faults.Lowercase = true;
    struct TStep {
        const char* Line;
        std::optional<std::string> Report;  // none: refused
        std::vector<std::int32_t> Plugged;
    };
    const TStep steps[] = {
        {"plug 13", "plugged 13", {11, 12, 13}},
        {"plug 12", std::nullopt, {11, 12, 13}},
        {"unplug", "unplugged 11 12 13", {}},
        {"unplug", "unplugged", {}},
        {"plug", "plugged 11", {11}},
        {"plug 12 silent", "plugged 12", {11, 12}},
        {"plug 13 ignore-writes=T", "plugged 13", {11, 12, 13}},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Line);
        const TLineControlCommand command = ParseLineControl(step.Line).value();
        if (step.Report) {
            EXPECT_EQ(ApplyLineControl(emulator, command, defaults), *step.Report);
        } else {
            EXPECT_THROW(ApplyLineControl(emulator, command, defaults), std::invalid_argument);
        }
        std::vector<std::int32_t> plugged;
        for (const TModuleState& state : emulator.Snapshots())
            plugged.push_back(state.ObjectNumber);
        EXPECT_EQ(plugged, step.Plugged);
    }
    EXPECT_EQ(emulator.ModuleRecords().size(), 6U);

    // The plugged modules answer as the defaults and their own faults say.
    TToolEnd tool(emulator.DevicePath());
    tool.Write("*12o\r*13T0=05\r*11o\r*13T\r");
    EXPECT_EQ(tool.ReadUntil("*13T\r\n00 00 00 00 00\r\nok\r\n"),
              "*11o\r\n11\r\nok\r\n*13T\r\n00 00 00 00 00\r\nok\r\n");
}

}  // namespace
