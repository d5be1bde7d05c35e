// One table says which options exist, how they are spelled and which commands take them; the
// parser and the refusals both read it, so a command can never take an option silently.
#include "cli/CliOptions.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <set>
#include <stdexcept>

#include "control/ModuleScan.h"
#include "model/IntegerText.h"
#include "model/ObjectNumber.h"
#include "model/RelaySettings.h"

namespace {

// Names an option apart from its spelling; ParseCliOptions switches on it and checks repeats by
// it.
enum class TOptionId {
    Port,
    Object,
    Output,
    Timeout,
    Changed,
    Verify,
    KeepNumber,
    NoBackup,
    KeepGoing,
    Each,
    Renumber,
    Log,
    Quiet,
    Help,
    Version
};

// One row of the option table: the long name without its dashes, an optional letter, whether a
// value follows, and the commands allowed to take it.
struct TOptionRule {
    TOptionId Id;
    const char* Long;
    char Short;  // 0 for none
    bool TakesValue;
    // The commands that take it; empty for every command.
    std::vector<std::string> Commands;
};

// The commands that reach one module; ParseCliOptions requires both a port and an object number
// for them.
const std::vector<std::string> kDeviceCommands{"read", "show", "write", "diff"};
// The commands that open a port: those of one module, and the scan of every number.
const std::vector<std::string> kLineCommands{"read", "show", "write", "diff", "scan"};
// The commands that name a port: those that open it, and its check.
const std::vector<std::string> kPortCommands{"read", "show", "write", "diff", "scan", "check-port"};
// Every word accepted as the command, the first positional argument, and as a topic of `help`.
const std::vector<std::string> kCommands{"read", "show",       "write",   "diff", "ports",
                                         "scan", "check-port", "backups", "help", "version"};
// The commands that name an object: to reach it, or to list its backups.
const std::vector<std::string> kObjectCommands{"read", "show", "write", "diff", "backups"};

const std::vector<TOptionRule>& OptionRules() {
    // Built once on first use. --log and --verbose share the Log id, so giving both is one flag.
    // An empty command list (help, version) lets any command take the option.
    static const std::vector<TOptionRule> rules{
        {TOptionId::Port, "port", 'p', true, kPortCommands},
        {TOptionId::Object, "object", 'o', true, kObjectCommands},
        {TOptionId::Output, "output", 0, true, {"read"}},
        {TOptionId::Timeout, "timeout", 0, true, kLineCommands},
        {TOptionId::Changed, "changed", 0, false, {"write"}},
        {TOptionId::Verify, "verify", 0, false, {"write", "read", "diff"}},
        {TOptionId::KeepNumber, "keep-number", 0, false, {"write", "diff"}},
        {TOptionId::NoBackup, "no-backup", 0, false, {"write"}},
        {TOptionId::KeepGoing, "keep-going", 0, false, {"write"}},
        {TOptionId::Each, "each", 0, true, {"write"}},
        {TOptionId::Renumber, "renumber", 0, true, {"write"}},
        {TOptionId::Log, "log", 0, false, kLineCommands},
        {TOptionId::Log, "verbose", 'v', false, kLineCommands},
        {TOptionId::Quiet, "quiet", 'q', false, kLineCommands},
        {TOptionId::Help, "help", 'h', false, {}},
        {TOptionId::Version, "version", 0, false, {}},
    };
    // FindLong and FindShort hand out pointers into this vector, which is never changed after it
    // is built, so they stay valid.
    return rules;
}

// One option as the user spelled it, with its value.
struct TGivenOption {
    // Points at the table row; Spelled keeps the form the user typed ("-p", "--port") for error
    // messages.
    const TOptionRule* Rule;
    std::string Spelled;
    std::string Value;
};

// Linear search by long name; the first match wins. Returns null for an unknown name, which
// SplitArguments turns into a usage error.
const TOptionRule* FindLong(const std::string& name) {
    for (const TOptionRule& rule : OptionRules()) {
        if (name == rule.Long) {
            return &rule;
        }
    }
    return nullptr;
}

const TOptionRule* FindShort(char letter) {
    for (const TOptionRule& rule : OptionRules()) {
        // The Short != 0 test keeps a NUL letter from matching rules that have no short form.
        if (rule.Short != 0 && letter == rule.Short) {
            return &rule;
        }
    }
    return nullptr;
}

bool IsCommand(const std::string& name) {
    return std::find(kCommands.begin(), kCommands.end(), name) != kCommands.end();
}

// Decides whether port and object number are required and read from the environment.
bool IsDeviceCommand(const std::string& name) {
    return std::find(kDeviceCommands.begin(), kDeviceCommands.end(), name) != kDeviceCommands.end();
}

// Plain decimal digits only, read by the tool's one integer reader; an object number keeps its
// rule of one or two digits.
int ParseNumber(const std::string& what, const std::string& text, int minimum, int maximum,
                std::size_t maxDigits = std::to_string(std::numeric_limits<int>::max()).size()) {
    // maxDigits defaults to the digit count of INT_MAX; an empty optional (text ParsePlainNumber
    // does not accept) gets the same range message as a number outside minimum..maximum.
    const std::optional<std::int32_t> value = ParsePlainNumber(text, maxDigits);
    if (!value || *value < minimum || *value > maximum) {
        throw ECliUsage("Неверное значение " + what + ": \"" + text + "\" (нужно число от " +
                        std::to_string(minimum) + " до " + std::to_string(maximum) + ")");
    }
    return *value;
}

// A list of several modules rather than one number: "11,12", "13-15".
bool IsNumberList(const std::string& text) {
    // The hyphen search starts at index 1, so a leading minus does not make a range: "13-15" is a
    // list, while "-5" is left to be read as a single number.
    return text.find(',') != std::string::npos || text.find('-', 1) != std::string::npos;
}

std::vector<int> ParseNumberList(const std::string& what, const std::string& text) {
    // ParseObjectNumberList reports a bad list as std::invalid_argument, whose message is wrapped
    // into a usage error naming the option and its text.
    try {
        return ParseObjectNumberList(text);
    } catch (const std::invalid_argument& error) {
        throw ECliUsage("Неверный список " + what + ": \"" + text + "\" (" + error.what() + ")");
    }
}

// What a write to several modules cannot be given together.
void CheckSeveralModules(const TCliOptions& options) {
    // The two options go together: the comparison is true when exactly one is given, e.g. --each 1
    // without --renumber gives true != false.
    if (options.EachFrom.has_value() != !options.RenumberTo.empty()) {
        throw ECliUsage("--each и --renumber задаются вместе: --each НОМЕР --renumber СПИСОК");
    }
    // The remaining refusals concern only the bench.
    if (!options.EachFrom) {
        return;
    }
    // This runs before TARNEL_OBJECT is read, so only an explicit -o is refused here; an unset
    // number stays negative.
    if (options.ObjectNumber >= 0) {
        throw ECliUsage("С --each номер модуля задаёт --each, а не --object");
    }
    if (options.KeepNumber) {
        throw ECliUsage("--keep-number и --renumber противоречат друг другу");
    }
    if (options.KeepGoing) {
        throw ECliUsage("--keep-going не нужен с --each: стенд и так продолжает после ошибки");
    }
}

// Splits the arguments into options and the rest, in their order.
void SplitArguments(const std::vector<std::string>& args, std::vector<TGivenOption>& options,
                    std::vector<std::string>& positional) {
    // After "--" every argument is positional, even one starting with a dash.
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // kStandardStream stays positional, so the file argument that asks for standard input is
        // never taken for an option.
        if (optionsEnded || arg == kStandardStream || !arg.starts_with('-')) {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Takes the next argument as the value and advances i past it, so the outer loop does not
        // see it again; a missing value is a usage error.
        auto nextValue = [&](const std::string& spelled) -> std::string {
            if (i + 1 >= args.size()) {
                throw ECliUsage("Нет значения у " + spelled);
            }
            return args[++i];
        };
        // Long form, "--name=value" or "--name value". Example: "--port=/dev/ttyUSB0" gives
        // spelled "--port" and value "/dev/ttyUSB0"; "--port=" gives an empty value, refused later
        // in ParseCliOptions.
        if (arg.starts_with("--")) {
            const std::size_t equals = arg.find('=');
            const std::string spelled = arg.substr(0, equals);
            const TOptionRule* rule = FindLong(spelled.substr(2));
            if (rule == nullptr) {
                throw ECliUsage("Неизвестный параметр " + spelled);
            }
            // A value glued with '=' onto a flag is refused rather than dropped.
            if (equals != std::string::npos && !rule->TakesValue) {
                throw ECliUsage("Параметр " + spelled + " не принимает значения");
            }
            const std::string value = equals != std::string::npos ? arg.substr(equals + 1)
                                      : rule->TakesValue          ? nextValue(spelled)
                                                                  : std::string();
            options.push_back({rule, spelled, value});
            continue;
        }
        // A cluster of short options: "-qv", "-p/dev/ttyUSB0", "-o 10".
        for (std::size_t j = 1; j < arg.size(); ++j) {
            const std::string spelled = std::string("-") + arg[j];
            const TOptionRule* rule = FindShort(arg[j]);
            if (rule == nullptr) {
                throw ECliUsage("Неизвестный параметр " + spelled);
            }
            // A flag adds its option and the scan goes on with the next letter of the cluster.
            if (!rule->TakesValue) {
                options.push_back({rule, spelled, ""});
                continue;
            }
            // A letter that takes a value swallows the rest of the cluster, or the next argument
            // when it is the last letter, and the break ends the cluster. Example:
            // "-qp/dev/ttyUSB0" gives -q and -p with "/dev/ttyUSB0"; "-o 10" takes "10" from the
            // next argument.
            const std::string value = j + 1 < arg.size() ? arg.substr(j + 1) : nextValue(spelled);
            options.push_back({rule, spelled, value});
            break;
        }
    }
}

// The scan needs only the port, and asks each number with its own short wait unless told another.
void ApplyScanDefaults(TCliOptions& options, const TCliEnvironment& environment,
                       bool timeoutGiven) {
    // An empty TARNEL_PORT counts as not set, here and in every other place that reads it.
    if (options.Port.empty() && environment.Port && !environment.Port->empty()) {
        options.Port = *environment.Port;
    }
    if (options.Port.empty()) {
        throw ECliUsage("Не указан порт (--port или TARNEL_PORT)");
    }
    // The scan's short wait applies only when --timeout was absent, so an explicit value is kept
    // even when it equals the general default.
    if (!timeoutGiven) {
        options.TimeoutMs = kScanAnswerTimeoutMs;
    }
}

// The port to check comes as an argument or as --port, not both; the shell's default comes last.
void ApplyCheckPortArguments(TCliOptions& options, const std::vector<std::string>& positional,
                             const TCliEnvironment& environment) {
    // check-port takes at most one positional argument, the port.
    if (positional.size() > 1) {
        throw ECliUsage("Лишний аргумент " + positional.at(1));
    }
    if (!positional.empty()) {
        if (!options.Port.empty()) {
            throw ECliUsage("Порт указан дважды: " + positional.front() + " и --port " +
                            options.Port);
        }
        options.Port = positional.front();
    }
    // The environment comes last, after the argument and --port.
    if (options.Port.empty() && environment.Port && !environment.Port->empty()) {
        options.Port = *environment.Port;
    }
    if (options.Port.empty()) {
        throw ECliUsage("Не указан порт (ПОРТ, --port или TARNEL_PORT)");
    }
}

}  // namespace

// Works in a fixed order: split the arguments, settle version and help (which skip every other
// check), check each option against the command, read the positional arguments, then fill port and
// object number from the environment.
TCliOptions ParseCliOptions(const std::vector<std::string>& args,
                            const TCliEnvironment& environment) {
    std::vector<TGivenOption> given;
    std::vector<std::string> positional;
    SplitArguments(args, given, positional);

    TCliOptions options;
    // True when any spelling of the option id was given.
    auto asks = [&](TOptionId id) {
        return std::any_of(given.begin(), given.end(),
                           [id](const TGivenOption& option) { return option.Rule->Id == id; });
    };
    // An unknown first word is refused before --help is looked at, so "tarnel-cli foo --help" is
    // an error, not the general help.
    if (!positional.empty() && !IsCommand(positional.front())) {
        throw ECliUsage("Неизвестная команда " + positional.front());
    }
    const std::string command = positional.empty() ? std::string() : positional.front();
    // --version wins over --help and over any command, and nothing else is checked then.
    if (asks(TOptionId::Version) || command == "version") {
        options.Command = "version";
        return options;
    }
    // "help write" takes its topic from the second positional argument; "write --help" takes it
    // from the command; with no command the topic stays empty and CliHelp gives the general help.
    if (asks(TOptionId::Help) || command == "help") {
        options.Command = "help";
        if (command == "help") {
            if (positional.size() > 2) {
                throw ECliUsage("Лишний аргумент " + positional.at(2));
            }
            if (positional.size() == 2) {
                if (!IsCommand(positional.at(1))) {
                    throw ECliUsage("Неизвестная команда " + positional.at(1));
                }
                options.HelpTopic = positional.at(1);
            }
        } else {
            options.HelpTopic = command;
        }
        return options;
    }
    if (command.empty()) {
        throw ECliUsage("Не указана команда");
    }
    options.Command = command;
    // The command is removed, so positional now holds only its arguments.
    positional.erase(positional.begin());

    // Only options that take a value are checked for repeats; a repeated flag simply sets its
    // field again.
    std::set<TOptionId> seen;
    for (const TGivenOption& option : given) {
        const std::vector<std::string>& takers = option.Rule->Commands;
        // An empty Commands list means every command accepts the option.
        if (!takers.empty() && std::find(takers.begin(), takers.end(), command) == takers.end()) {
            throw ECliUsage("Команда " + command + " не принимает параметр " + option.Spelled);
        }
        if (option.Rule->TakesValue && !seen.insert(option.Rule->Id).second) {
            throw ECliUsage("Параметр " + option.Spelled + " указан дважды");
        }
        // An empty value, such as "--port=" or an empty argument after -p, is refused here for
        // every option alike.
        if (option.Rule->TakesValue && option.Value.empty()) {
            throw ECliUsage("Пустое значение " + option.Spelled);
        }
        switch (option.Rule->Id) {
            case TOptionId::Port:
                options.Port = option.Value;
                break;
            case TOptionId::Object:
                // Only write takes a list; for other commands "11,12" goes to ParseNumber as one
                // number. ObjectNumber takes the list's first number, so the later object number
                // checks see it set.
                if (command == "write" && IsNumberList(option.Value)) {
                    options.ObjectNumbers = ParseNumberList(option.Spelled, option.Value);
                    options.ObjectNumber = options.ObjectNumbers.front();
                    break;
                }
                // Object numbers are limited both in range and in digit count by the object number
                // constants.
                options.ObjectNumber = ParseNumber(option.Spelled, option.Value, kMinObjectNumber,
                                                   kMaxObjectNumber, kObjectNumberDigits);
                break;
            case TOptionId::Output:
                options.Output = option.Value;
                break;
            case TOptionId::Timeout:
                // Between 1 and 60000 ms, with the default digit limit.
                options.TimeoutMs = ParseNumber(option.Spelled, option.Value, 1, 60000);
                break;
            case TOptionId::Changed:
                options.Changed = true;
                break;
            case TOptionId::Verify:
                options.Verify = true;
                break;
            case TOptionId::KeepNumber:
                options.KeepNumber = true;
                break;
            case TOptionId::NoBackup:
                options.NoBackup = true;
                break;
            case TOptionId::KeepGoing:
                options.KeepGoing = true;
                break;
            case TOptionId::Each:
                // The number new modules arrive with; it is also the number the bench talks to.
                options.EachFrom = ParseNumber(option.Spelled, option.Value, kMinObjectNumber,
                                               kMaxObjectNumber, kObjectNumberDigits);
                break;
            case TOptionId::Renumber:
                // The numbers given out in order, e.g. "11-30".
                options.RenumberTo = ParseNumberList(option.Spelled, option.Value);
                break;
            case TOptionId::Log:
                options.Log = true;
                break;
            case TOptionId::Quiet:
                options.Quiet = true;
                break;
            case TOptionId::Help:
            case TOptionId::Version:
                break;
        }
    }

    // write and diff take exactly one file, which may be the standard-input marker.
    if (command == "write" || command == "diff") {
        if (positional.size() != 1) {
            throw ECliUsage("Команде " + command + " нужен один файл настроек (или - для " +
                            "стандартного ввода)");
        }
        options.File = positional.front();
    } else if (command == "check-port") {
        ApplyCheckPortArguments(options, positional, environment);
    } else if (!positional.empty()) {
        throw ECliUsage("Лишний аргумент " + positional.front());
    }
    // The several-modules checks run after all options are read, because they compare options
    // given in any order.
    if (command == "write") {
        CheckSeveralModules(options);
    }
    // Only commands that reach one module need port and object; backups takes -o but is not among
    // them, so it never reads TARNEL_OBJECT.
    if (IsDeviceCommand(command)) {
        if (options.EachFrom) {
            // The bench reaches its modules at --each; TARNEL_OBJECT names none of them.
            options.ObjectNumber = *options.EachFrom;
        }
        // TARNEL_PORT fills the port only when --port was not given.
        if (options.Port.empty() && environment.Port && !environment.Port->empty()) {
            options.Port = *environment.Port;
        }
        // TARNEL_OBJECT fills the number only when neither -o nor --each set it, and goes through
        // the same limits as -o.
        if (options.ObjectNumber < 0 && environment.ObjectNumber) {
            options.ObjectNumber =
                ParseNumber("TARNEL_OBJECT", *environment.ObjectNumber, kMinObjectNumber,
                            kMaxObjectNumber, kObjectNumberDigits);
        }
        if (options.Port.empty()) {
            throw ECliUsage("Не указан порт (--port или TARNEL_PORT)");
        }
        if (options.ObjectNumber < 0) {
            throw ECliUsage("Не указан номер объекта (--object или TARNEL_OBJECT)");
        }
    }
    // scan is not a device command, so its port and wait are settled here instead.
    if (command == "scan") {
        ApplyScanDefaults(options, environment, asks(TOptionId::Timeout));
    }
    return options;
}

namespace {

// These asserts tie the waits named in the help text to the constants; changing a constant breaks
// the build until the text is changed with it.
static_assert(kAnswerTimeoutMs == 300, "the help below names the default wait");
static_assert(kScanAnswerTimeoutMs == 85, "the scan's help names its wait");
// The connection options shared by the one-module commands; appended to each help page whose
// Connection flag is set and to the general help.
const char kConnectionHelp[] =
    "  -p, --port ПОРТ      последовательный порт (ttyUSB0 или /dev/ttyUSB0); по умолчанию\n"
    "                       TARNEL_PORT\n"
    "  -o, --object N       номер объекта модуля, 0..99; по умолчанию TARNEL_OBJECT\n"
    "      --timeout МС     ожидание ответа модуля, 1..60000 мс (по умолчанию 300)\n"
    "  -q, --quiet          без строки хода и пояснений; только ошибки\n"
    "  -v, --verbose, --log обмен с модулем в stderr\n"
    "  -h, --help           эта справка\n";

// Connection chooses between appending the shared connection options and only the -h line.
struct TCommandHelp {
    const char* Command;
    const char* Synopsis;
    const char* Text;
    bool Connection;
};

// The order of the entries is the order of the synopsis lines in the general help; help and
// version have no entry.
const std::array<TCommandHelp, 8> kCommandHelp{{
    {"read", "tarnel-cli read -p ПОРТ -o N [--verify] [--output ФАЙЛ|-]",
     "Читает все настройки модуля и пишет их файлом настроек (формат окна «Сохранить»):\n"
     "в ФАЙЛ, заменяя его целиком, или в стандартный вывод (без --output или с «--output -»).\n"
     "Файл проверяется на запись до чтения модуля.\n"
     "      --output ФАЙЛ    файл настроек; «-» — стандартный вывод\n"
     "      --verify         прочитать модуль дважды и перечитывать каждое место, где чтения\n"
     "                       разошлись, пока два чтения не совпадут (не больше пяти чтений\n"
     "                       места); файл пишется, только если совпали все места\n",
     true},
    {"show", "tarnel-cli show -p ПОРТ -o N",
     "Читает все настройки модуля и показывает их таблицей для человека.\n", true},
    {"write",
     "tarnel-cli write -p ПОРТ -o N [--changed] [--verify] [--keep-number] ФАЙЛ|-\n"
     "  tarnel-cli write -p ПОРТ -o СПИСОК [--changed] [--keep-going] ФАЙЛ|-\n"
     "  tarnel-cli write -p ПОРТ --each N --renumber СПИСОК [--changed] ФАЙЛ|-",
     "Записывает в модуль значения, которые есть в файле (или в стандартном вводе для «-»),\n"
     "и только их: значения, которых в файле нет, не записываются. Файл без единого значения\n"
     "модуля не принимается. Если хоть одно значение неверно (не число, вне диапазона, код\n"
     "реакции вне 0..4, номер объекта вне 0..99), файл не принимается целиком до отправки\n"
     "первой команды, с перечнем неверных значений (строка, секция, ключ); код выхода 2.\n"
     "Номер объекта записывается, только если он есть в файле.\n"
     "Перед первой записью все настройки модуля сохраняются резервной копией в\n"
     "$XDG_DATA_HOME/tarnel-config/backups (по умолчанию ~/.local/share/tarnel-config/backups);\n"
     "её путь выводится в stderr. Хранятся 50 последних копий каждого номера объекта. Если\n"
     "копию сохранить нельзя, ничего не записывается. Вернуть настройки: write КОПИЯ.\n"
     "      --changed        сначала прочитать модуль и записать только отличающиеся значения\n"
     "      --verify         после записи прочитать модуль и сравнить с файлом\n"
     "      --keep-number    оставить модулю его номер объекта, что бы ни было в файле\n"
     "      --no-backup      писать без резервной копии\n"
     "Несколько модулей на одной линии: -o СПИСОК («11,12,13-15») записывает файл в каждый\n"
     "модуль по очереди при одном открытии порта. Каждый модуль сохраняет свой номер объекта\n"
     "(как с --keep-number), получает свою резервную копию, после записи читается и\n"
     "сравнивается с файлом. В стандартный вывод — строка на модуль через табуляцию: номер,\n"
     "версия, записано значений, резервная копия («-» — нет), время в секундах, результат\n"
     "(«записано и проверено», «не отвечает», «ошибка: …»). Код 0 — только если каждый модуль\n"
     "записан и проверен.\n"
     "      --keep-going     после модуля с ошибкой продолжать со следующим\n"
     "Стенд: --each N --renumber СПИСОК ждёт модуль с номером N (новый модуль), записывает в\n"
     "него файл с очередным номером из СПИСКА («11-30»), проверяет, ждёт, пока модуль снимут,\n"
     "и следующий; строка на модуль — как выше, номер как «1->11». Модуль не получает номер\n"
     "дважды, даже после ошибки. Работает, пока не кончится список или до Ctrl+C; в конце —\n"
     "итог в stderr.\n"
     "      --each N         номер, с которым приходят новые модули\n"
     "      --renumber СПИСОК номера, которые получают модули по очереди\n",
     true},
    {"diff", "tarnel-cli diff -p ПОРТ -o N [--verify] [--keep-number] ФАЙЛ|-",
     "Читает модуль и сравнивает его со значениями, которые есть в файле; значения, которых\n"
     "в файле нет, не сравниваются. Печатает каждое различие («в модуле …, в файле …») и в\n"
     "конце их число. Неверные значения файла — как у write.\n"
     "      --verify         прочитать модуль дважды и перечитывать каждое место, где чтения\n"
     "                       разошлись, пока два чтения не совпадут (не больше пяти чтений\n"
     "                       места); с файлом сравнивается, только если совпали все места\n"
     "      --keep-number    не сравнивать номер объекта\n",
     true},
    {"backups", "tarnel-cli backups [--object N]",
     "Перечисляет резервные копии, сделанные перед записью, новые первыми: номер объекта,\n"
     "версия модуля, дата и время, путь — через табуляцию, по строке на копию.\n"
     "  -o, --object N       только копии модуля с этим номером (TARNEL_OBJECT не учитывается)\n",
     false},
    {"ports", "tarnel-cli ports",
     "Перечисляет последовательные порты: имя, табуляция, описание — по строке на порт.\n", false},
    {"scan", "tarnel-cli scan -p ПОРТ [--timeout МС]",
     "Ищет модули на порту, когда номер объекта неизвестен: спрашивает версию у каждого номера\n"
     "0..99 и печатает по строке на ответивший номер: «10  VER 08.00». Каждый ответивший модуль\n"
     "сразу отпускается («]» ×3 и «+rb»), в модули ничего не записывается. Без ответов — код 3.\n"
     "  -p, --port ПОРТ      последовательный порт; по умолчанию TARNEL_PORT\n"
     "      --timeout МС     ожидание ответа одного номера (по умолчанию 85: команда и ответ —\n"
     "                       26 байт, 14 мс на 19200 бод, и задержка ответа модуля; весь поиск\n"
     "                       без модулей — меньше 10 с)\n"
     "  -q, --quiet          без строки хода и пояснений; только ошибки\n"
     "  -v, --verbose, --log обмен с модулем в stderr\n",
     false},
    {"check-port", "tarnel-cli check-port [ПОРТ]",
     "Проверяет порт и печатает по абзацу на каждую находку, с тем, что сделать: устройство и\n"
     "его драйвер (USB-адаптер, код производителя и изделия), ваши права на устройство и его\n"
     "группу (обычно dialout), файл блокировки и его процесс, программы, которые держат порт,\n"
     "правила brltty, которые забирают адаптер, службу ModemManager, режим малой задержки и\n"
     "таймер задержки адаптеров FTDI; в конце пробует открыть порт. В системе ничего не\n"
     "меняет: команды для исправления только печатаются. Каждая находка помечена: [ок],\n"
     "[заметка] (стоит знать, не мешает) или [мешает].\n"
     "Код выхода: 0 — ничего не мешает работе с портом; 1 — есть находка [мешает].\n"
     "  ПОРТ, -p, --port ПОРТ\n"
     "                       порт (ttyUSB0 или /dev/ttyUSB0); по умолчанию TARNEL_PORT\n",
     false},
}};

// Appended to every help page, for one command or the general one.
const char kExitCodes[] =
    "Коды выхода: 0 успех; 1 модуль отличается от файла или не принял запись, у check-port —\n"
    "что-то мешает работе с портом; 2 ошибка (команда, файл, порт, модуль не отвечает); 3 scan:\n"
    "не ответил ни один номер; 130 прервано Ctrl+C, 128+N — сигналом N (модуль при этом\n"
    "отпущен).\n";

}  // namespace

// An empty or unknown name, including "help" and "version", which have no entry, falls through to
// the general help.
std::string CliHelp(const std::string& command) {
    for (const TCommandHelp& help : kCommandHelp) {
        if (command == help.Command) {
            std::string text = std::string("Использование: ") + help.Synopsis + "\n" + help.Text;
            if (help.Connection) {
                text += kConnectionHelp;
            } else {
                text += "  -h, --help           эта справка\n";
            }
            return text + kExitCodes;
        }
    }
    // The general help lists the synopsis of each entry, then the help and version forms and the
    // shared options.
    std::string text = "Использование:\n";
    for (const TCommandHelp& help : kCommandHelp) {
        text += std::string("  ") + help.Synopsis + "\n";
    }
    text +=
        "  tarnel-cli help [КОМАНДА]   справка о команде (или КОМАНДА --help)\n"
        "  tarnel-cli --version\n"
        "Общие параметры команд read, show, write, diff:\n";
    text += kConnectionHelp;
    text += "Параметры можно писать как «--port ПОРТ» и «--port=ПОРТ»; «--» заканчивает их.\n";
    return text + kExitCodes;
}
