// The relay module's command set: one read and one write per parameter of the module.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "model/ModuleValueTable.h"
#include "model/RelaySettings.h"
#include "protocol/ModuleDevice.h"

// The pulse durations of all relays as the module lists them: element 0 is relay 1.
using TPulseDurations = std::array<std::int32_t, kRelayCount>;

// A write command as an answer's echo gives it: what the module may have done on receiving it.
struct TEchoedWrite {
    std::int32_t ObjectNumber = 0;
    // The command letter: a table or condition letter, 'T' for a duration, 'o' for the object
    // number.
    char Letter = 0;
    // 1..5; 0 for the object number.
    int Relay = 0;
    // The zone or partition minus 1, or the condition's sub-index; 0 for 'T' and 'o'.
    int Index = 0;
    std::int32_t Value = 0;

    bool operator==(const TEchoedWrite&) const = default;
};

// The write an echoed command line names ("*10A13=4"), or none when it names no write the module
// could carry out.
std::optional<TEchoedWrite> ParseWriteEcho(const std::string& echo);

class TRelayModule : public TModuleDevice {
  public:
    TRelayModule(TTransport* comm, std::int32_t objectNumber, TLogWriter* log);

    std::string ParseAnswer(const std::string& raw) override;

    std::int32_t GetObjectNumber() const { return ObjectNumber; }
    // Addresses the module under another number from now on without telling it: the module took
    // that number from a damaged command, and the tool must reach it there to give its own back.
    void AssumeObjectNumber(std::int32_t number);

    // Numeric reads write their out values only when they return true; the version read clears
    // its text first and, when it fails, leaves what arrived. A list or pair value that is not
    // a number raises EConvertError; an object number that is not one makes the read false.
    bool ReadObjectNumber(std::int32_t& number);
    bool ReadVersion(std::string& text);
    // ReadVersion whose answer counts only when it holds the expected version, so that a damaged
    // version is asked again; an answer that never held it leaves LastFault() BadValue and its
    // value in text.
    bool ReadExpectedVersion(std::string& text);
    // The last query's answer after the echo of its command, its lines joined by spaces: what the
    // module sent, also when no value could be cut out of it.
    std::string LastAnswerText();
    bool ReadPulseDurations(TPulseDurations& durations);
    bool ReadZoneAlarms(int relay, TReactionRow& codes);
    bool ReadZoneRestores(int relay, TReactionRow& codes);
    bool ReadZoneFaults(int relay, TReactionRow& codes);
    bool ReadPartitionArmings(int relay, TReactionRow& codes);
    bool ReadPartitionDisarmings(int relay, TReactionRow& codes);
    bool ReadPartitionAlarms(int relay, TReactionRow& codes);
    bool ReadPanelLink(int relay, TRelayReaction& no, TRelayReaction& yes);
    bool ReadJournal(int relay, TRelayReaction& no, TRelayReaction& yes);
    bool ReadPower(int relay, TRelayReaction& no, TRelayReaction& yes);
    bool ReadFire(int relay, TRelayReaction& no, TRelayReaction& yes);
    bool ReadDelay(int relay, TRelayReaction& no, TRelayReaction& yes);

    // Zones and partitions are numbered from 1. A condition's state is 1 for Yes, 0 for No.
    // A relay, item, code (0..4), duration (0..255) or object number (0..99) out of range throws
    // std::invalid_argument before anything is sent.
    // One list of a relay's read as the value table names it (not the durations' list, which is
    // the whole module's); the values come in the list's order of places.
    bool ReadRelayList(int relay, const TRelayReadList& list, std::vector<std::int32_t>& values);
    // The write of one place of a relay, as the value table names it.
    bool WriteRelayValue(int relay, const TRelayPlace& place, std::int32_t value);

    bool WriteObjectNumber(std::int32_t number);
    bool WritePulseDuration(int relay, std::int32_t duration);
    bool WriteZoneAlarm(int relay, int zone, TRelayReaction code);
    bool WriteZoneRestore(int relay, int zone, TRelayReaction code);
    bool WriteZoneFault(int relay, int zone, TRelayReaction code);
    bool WritePartitionArming(int relay, int partition, TRelayReaction code);
    bool WritePartitionDisarming(int relay, int partition, TRelayReaction code);
    bool WritePartitionAlarm(int relay, int partition, TRelayReaction code);
    bool WritePanelLink(int relay, int state, TRelayReaction code);
    bool WriteJournal(int relay, int state, TRelayReaction code);
    bool WritePower(int relay, int state, TRelayReaction code);
    bool WriteFire(int relay, int state, TRelayReaction code);
    bool WriteDelay(int relay, int state, TRelayReaction code);

  protected:
    // The answer must hold the framed command, byte for byte; what comes before it is the rest of
    // an earlier answer (trailing text of the module, or a late answer).
    std::size_t EchoAt(const std::string& raw, const std::string& framed) override;
    std::string EchoOf(const std::string& raw) override;
    // Nothing but line breaks between a write's echo and "OK".
    bool IsAcknowledgement(const std::string& raw) override;

  private:
    // The answer after the prefix and the rest of the command's line, trimmed.
    std::string AfterEcho(const std::string& raw);
    // Reads a list of hexadecimal values, each at most maximum, one per slot; an answer with
    // another count of values, or one out of range, is a damaged answer.
    bool ReadHexList(const std::string& command, std::span<std::int32_t> slots,
                     std::int32_t maximum);
    bool ReadRow(int relay, const TEventRowInfo& row, TReactionRow& codes);
    bool ReadValuePair(int relay, char letter, TRelayReaction& first, TRelayReaction& second);
    bool ReadCondition(int relay, TRelayCondition condition, TRelayReaction& no,
                       TRelayReaction& yes);
    bool WriteItem(int relay, char letter, int index, TRelayReaction code);
    bool WriteCondition(int relay, TRelayCondition condition, int state, TRelayReaction code);
    bool WriteCell(int relay, const TEventRowInfo& row, int item, TRelayReaction code);

    std::int32_t ObjectNumber;
};
