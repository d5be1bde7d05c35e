// The command line of tarnel-cli: what runs, and what is refused before anything runs.
#include <gtest/gtest.h>

#include "cli/CliOptions.h"

namespace {

using TArgs = std::vector<std::string>;

std::string Joined(const TArgs& args) {
    std::string joined;
    for (const auto& arg : args) {
        joined += arg + " ";
    }
    return joined;
}

TEST(CliOptionsTest, CommandsTakeTheirOptionsInAnyOrder) {
    TCliOptions read = ParseCliOptions({"read", "--object", "10", "--port", "/dev/ttyUSB0"});
    EXPECT_EQ(read.Command, "read");
    EXPECT_EQ(read.Port, "/dev/ttyUSB0");
    EXPECT_EQ(read.ObjectNumber, 10);
    EXPECT_EQ(read.TimeoutMs, 300);
    EXPECT_TRUE(read.Output.empty());

    TCliOptions write =
        ParseCliOptions({"--log", "write", "f.txt", "--port", "ttyS0", "--object", "7", "--changed",
                         "--verify", "--keep-number", "--timeout", "500"});
    EXPECT_EQ(write.Command, "write");
    EXPECT_EQ(write.File, "f.txt");
    EXPECT_TRUE(write.Changed && write.Verify && write.KeepNumber && write.Log);
    EXPECT_EQ(write.TimeoutMs, 500);

    EXPECT_EQ(ParseCliOptions({"ports"}).Command, "ports");
    EXPECT_EQ(ParseCliOptions({"--version"}).Command, "version");

    // read and diff read every place until two reads agree.
    EXPECT_TRUE(ParseCliOptions({"read", "-p", "a", "-o", "1", "--verify"}).Verify);
    EXPECT_TRUE(ParseCliOptions({"diff", "--verify", "-p", "a", "-o", "1", "f.txt"}).Verify);
    EXPECT_FALSE(ParseCliOptions({"read", "-p", "a", "-o", "1"}).Verify);
}

TEST(CliOptionsTest, AWriteTakesAListOfModulesOrABench) {
    const TCliEnvironment shell{std::string("/dev/ttyUSB3"), std::string("42")};
    const TCliOptions list =
        ParseCliOptions({"write", "-p", "a", "-o", "11,12,13-15", "--keep-going", "f"});
    EXPECT_EQ(list.ObjectNumbers, (std::vector<int>{11, 12, 13, 14, 15}));
    EXPECT_EQ(list.ObjectNumber, 11);
    EXPECT_TRUE(list.KeepGoing);
    EXPECT_FALSE(list.EachFrom);

    // One number stays the one-module write, as it always was.
    const TCliOptions one = ParseCliOptions({"write", "-p", "a", "-o", "11", "f"});
    EXPECT_TRUE(one.ObjectNumbers.empty());
    EXPECT_EQ(one.ObjectNumber, 11);

    // The bench's number is --each's, whatever the shell names.
    const TCliOptions bench = ParseCliOptions(
        {"write", "--each", "1", "--renumber", "11-13,20", "--no-backup", "-q", "f"}, shell);
    EXPECT_EQ(bench.EachFrom, 1);
    EXPECT_EQ(bench.ObjectNumber, 1);
    EXPECT_EQ(bench.RenumberTo, (std::vector<int>{11, 12, 13, 20}));
    EXPECT_TRUE(bench.NoBackup && bench.Quiet);
}

// The port to check comes as the argument, as --port, or from the shell, in that order.
TEST(CliOptionsTest, CheckPortTakesThePortAsArgumentOptionOrFromTheShell) {
    const TCliEnvironment shell{std::string("/dev/ttyUSB3"), std::string("42")};
    struct TCase {
        TArgs Args;
        TCliEnvironment Environment;
        std::string Port;
    };
    const TCase cases[] = {
        {{"check-port", "ttyUSB0"}, {}, "ttyUSB0"},
        {{"check-port", "-p", "/dev/ttyUSB1"}, {}, "/dev/ttyUSB1"},
        {{"--port=ttyS0", "check-port"}, {}, "ttyS0"},
        {{"check-port"}, shell, "/dev/ttyUSB3"},
        {{"check-port", "ttyACM0"}, shell, "ttyACM0"},
        {{"check-port", "--", "-odd-name"}, {}, "-odd-name"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(Joined(c.Args));
        const TCliOptions options = ParseCliOptions(c.Args, c.Environment);
        EXPECT_EQ(options.Command, "check-port");
        EXPECT_EQ(options.Port, c.Port);
        EXPECT_EQ(options.ObjectNumber, -1);
    }
}

// Every spelling a Unix user may type gives the same options.
TEST(CliOptionsTest, SpellingsOfOptionsAndValuesAreTheUsualOnes) {
    struct TCase {
        TArgs Args;
        std::string Port;
        int Object;
        std::string File;
        std::string Output;
        bool Quiet;
        bool Log;
    };
    const TCase cases[] = {
        {{"read", "--port=/dev/ttyS1", "--object=12"}, "/dev/ttyS1", 12, "", "", false, false},
        {{"read", "-p", "ttyS1", "-o", "12"}, "ttyS1", 12, "", "", false, false},
        {{"read", "-pttyS1", "-o12", "-qv"}, "ttyS1", 12, "", "", true, true},
        {{"read", "-p", "a", "-o", "1", "--verbose"}, "a", 1, "", "", false, true},
        {{"read", "-p", "a", "-o", "1", "--output", "-"}, "a", 1, "", "-", false, false},
        {{"read", "-p", "a", "-o", "1", "--output=-q"}, "a", 1, "", "-q", false, false},
        {{"write", "-p", "a", "-o", "1", "-"}, "a", 1, "-", "", false, false},
        {{"write", "-p", "a", "-o", "1", "--", "-file-with-dash.txt"},
         "a",
         1,
         "-file-with-dash.txt",
         "",
         false,
         false},
        {{"diff", "-", "--port", "a", "--object", "0", "--quiet"}, "a", 0, "-", "", true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(Joined(c.Args));
        const TCliOptions options = ParseCliOptions(c.Args);
        EXPECT_EQ(options.Port, c.Port);
        EXPECT_EQ(options.ObjectNumber, c.Object);
        EXPECT_EQ(options.File, c.File);
        EXPECT_EQ(options.Output, c.Output);
        EXPECT_EQ(options.Quiet, c.Quiet);
        EXPECT_EQ(options.Log, c.Log);
    }
}

TEST(CliOptionsTest, HelpOfACommandAndOfTheProgram) {
    struct TCase {
        TArgs Args;
        const char* Topic;
    };
    const TCase cases[] = {
        {{"--help"}, ""},
        {{"-h"}, ""},
        {{"help"}, ""},
        {{"help", "write"}, "write"},
        {{"write", "--help"}, "write"},
        {{"ports", "-h"}, "ports"},
        {{"check-port", "--help"}, "check-port"},
        {{"help", "check-port"}, "check-port"},
        // Help wins over what else is wrong with the line: the user asks for it to mend it.
        {{"read", "--changed", "--help"}, "read"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(Joined(c.Args));
        const TCliOptions options = ParseCliOptions(c.Args);
        EXPECT_EQ(options.Command, "help");
        EXPECT_EQ(options.HelpTopic, c.Topic);
    }
    EXPECT_NE(CliHelp("write").find("--changed"), std::string::npos);
    EXPECT_EQ(CliHelp("ports").find("--port"), std::string::npos);
    EXPECT_NE(CliHelp("").find("tarnel-cli show"), std::string::npos);
    EXPECT_NE(CliHelp("").find("tarnel-cli check-port [ПОРТ]"), std::string::npos);
    for (const char* command : {"read", "diff"})
        EXPECT_NE(CliHelp(command).find("--verify"), std::string::npos) << command;
    // The help says which exit status means what.
    EXPECT_NE(CliHelp("check-port").find("1 — есть находка [мешает]"), std::string::npos);
}

TEST(CliOptionsTest, TheShellGivesThePortAndObjectWhenTheLineDoesNot) {
    const TCliEnvironment shell{std::string("/dev/ttyUSB3"), std::string("42")};
    const TCliOptions fromShell = ParseCliOptions({"read"}, shell);
    EXPECT_EQ(fromShell.Port, "/dev/ttyUSB3");
    EXPECT_EQ(fromShell.ObjectNumber, 42);
    const TCliOptions given = ParseCliOptions({"read", "-p", "ttyS0", "-o", "7"}, shell);
    EXPECT_EQ(given.Port, "ttyS0");
    EXPECT_EQ(given.ObjectNumber, 7);
    EXPECT_THROW(ParseCliOptions({"read"}, {std::string("p"), std::string("100")}), ECliUsage);
    // Commands without a module do not look at them.
    EXPECT_NO_THROW(ParseCliOptions({"ports"}, {std::string(""), std::string("x")}));
}

TEST(CliOptionsTest, BadCommandLinesAreRefusedWithTheirReason) {
    struct TCase {
        TArgs Args;
        const char* Says;
    };
    const TCase cases[] = {
        {{}, "Не указана команда"},
        {{"erase"}, "Неизвестная команда erase"},
        {{"help", "erase"}, "Неизвестная команда erase"},
        {{"read", "--port", "p"}, "--object"},
        {{"read", "--object", "1"}, "--port"},
        {{"read", "--port", "p", "--object", "100"}, "--object"},
        {{"read", "--port", "p", "--object", "1x"}, "--object"},
        {{"read", "--port", "p", "--object"}, "Нет значения"},
        {{"read", "-p", "p", "-o"}, "Нет значения у -o"},
        {{"read", "--port", "p", "--object", "1", "--fast"}, "Неизвестный параметр --fast"},
        {{"read", "-p", "p", "-o", "1", "-x"}, "Неизвестный параметр -x"},
        {{"read", "-p", "p", "-o", "1", "--quiet=yes"}, "не принимает значения"},
        {{"read", "-p", "p", "-p", "q", "-o", "1"}, "указан дважды"},
        {{"read", "--port=", "-o", "1"}, "Пустое значение"},
        {{"write", "--port", "p", "--object", "1"}, "один файл"},
        {{"diff", "--port", "p", "--object", "1", "a", "b"}, "один файл"},
        {{"read", "--port", "p", "--object", "1", "extra"}, "Лишний аргумент extra"},
        {{"read", "--port", "p", "--object", "1", "--changed"},
         "Команда read не принимает параметр --changed"},
        {{"diff", "--port", "p", "--object", "1", "f", "--output", "o"},
         "Команда diff не принимает параметр --output"},
        {{"show", "-p", "p", "-o", "1", "--output", "o"}, "не принимает параметр --output"},
        {{"ports", "--port", "x"}, "Команда ports не принимает параметр --port"},
        {{"ports", "-q"}, "Команда ports не принимает параметр -q"},
        {{"ports", "--log"}, "не принимает параметр --log"},
        {{"read", "--port", "p", "--object", "1", "--timeout", "0"}, "--timeout"},
        {{"show", "-p", "p", "-o", "1", "--verify"}, "Команда show не принимает параметр --verify"},
        {{"scan", "-p", "p", "--verify"}, "Команда scan не принимает параметр --verify"},
        {{"check-port"}, "Не указан порт"},
        {{"check-port", "a", "b"}, "Лишний аргумент b"},
        {{"check-port", "a", "-p", "b"}, "Порт указан дважды"},
        {{"check-port", "a", "-o", "1"}, "Команда check-port не принимает параметр -o"},
        {{"check-port", "a", "--timeout", "100"}, "не принимает параметр --timeout"},
        {{"check-port", "a", "-q"}, "не принимает параметр -q"},
        {{"read", "-p", "p", "-o", "11,12"}, "Неверное значение -o"},
        {{"write", "-p", "p", "-o", "11,,12", "f"}, "пустой элемент"},
        {{"write", "-p", "p", "-o", "14-11", "f"}, "от большего номера к меньшему"},
        {{"write", "-p", "p", "-o", "11,11", "f"}, "дважды"},
        {{"write", "-p", "p", "-o", "11,100", "f"}, "100 вне диапазона"},
        {{"write", "-p", "p", "--each", "1", "f"}, "--each и --renumber задаются вместе"},
        {{"write", "-p", "p", "-o", "1", "--renumber", "11-12", "f"}, "задаются вместе"},
        {{"write", "-p", "p", "-o", "1", "--each", "1", "--renumber", "11", "f"},
         "номер модуля задаёт --each"},
        {{"write", "-p", "p", "--each", "1", "--renumber", "11", "--keep-number", "f"},
         "противоречат"},
        {{"write", "-p", "p", "--each", "1", "--renumber", "11", "--keep-going", "f"},
         "--keep-going не нужен"},
        {{"write", "-p", "p", "--each", "100", "--renumber", "11", "f"}, "--each"},
        {{"diff", "-p", "p", "-o", "1", "--keep-going", "f"}, "не принимает параметр --keep-going"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Joined(c.Args));
        try {
            ParseCliOptions(c.Args);
            ADD_FAILURE() << "taken";
        } catch (const ECliUsage& e) {
            EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << e.what();
        }
    }
}

}  // namespace
