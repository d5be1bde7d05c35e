// The rows of a relay's reaction tables and its conditions, each described once: the module's
// command letter, the page's words and the module log's words. The relay's counts, its value
// places and every order the tool walks them in are built from these rows
// (model/ModuleValueTable.h), so a new row or condition is one line here.
#pragma once

#include <array>

// A zone or partition event: one row of a reaction table, one list in a read.
struct TEventRowInfo {
    char Letter;          // the module's command letter
    const char* Caption;  // the page's row caption: "Тревоги"
    const char* LogName;  // the module log's name of its commands: "Тревоги зон"
};

// A two-state condition of the panel.
struct TConditionInfo {
    char Letter;
    // The module's sub-index (0 or 1) that carries the first state (Yes); the second state (No)
    // travels under the other one.
    int YesSubIndex;
    const char* Caption;  // the page's group: "Режим"
    const char* YesCaption;
    const char* NoCaption;
    // The module log's name of its commands; the journal's names its first state, not the group.
    const char* LogName;
};

inline constexpr std::array<TEventRowInfo, 3> kZoneRows{{
    {'A', "Тревоги", "Тревоги зон"},
    {'R', "Восстановления", "Восстановления зон"},
    {'E', "Аварии", "Аварии зон"},
}};

inline constexpr std::array<TEventRowInfo, 3> kPartitionRows{{
    {'M', "Постановки", "Постановки разделов"},
    {'D', "Снятия", "Снятия разделов"},
    {'L', "Тревоги", "Тревоги разделов"},
}};

inline constexpr std::array<TConditionInfo, 5> kConditions{{
    {'C', 1, "Связь с панелью", "Есть", "Нет", "Связь с панелью"},
    {'Y', 1, "Режим", "Пустой журнал", "Не пустой журнал", "Пустой журнал"},
    {'P', 1, "Внешнее питание", "Основное", "Резервное", "Внешнее питание"},
    {'F', 0, "Пожарная тревога", "Тревога ПОЖАР", "Тревога сброшена", "Пожарная тревога"},
    {'W', 0, "Задержка", "Есть", "Нет", "Задержка"},
}};

// The letters of the values outside the tables: the relays' pulse durations and the object number.
inline constexpr char kDurationLetter = 'T';
inline constexpr char kObjectNumberLetter = 'o';
