// LoggerState: the logger's one in-memory state, passed by reference to every module; the
// files are the truth and this is their working copy.
#pragma once

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/cwfiles.h"
#include "common/logfiles.h"
#include "common/serials.h"
#include "common/sidefile.h"
#include "logger/callindex.h"
#include "logger/palette.h"
#include "logger/tables.h"
#include "platform/keys.h"
#include "platform/platform.h"

namespace logger {

// How a field, a dialog or a command ends for its caller.
enum class Flow {
    done,     // finished normally; the caller goes on
    restart,  // abandon the contact in progress: the entry loop starts again
    quit,     // the program ends
};

// What the special-prefix, portable and correction steps know about the call being entered.
struct CallAnalysis {
    std::string call;            // the analysed call (the call being entered)
    std::string savedCall;       // the call as typed when a call-area prefix was substituted
    std::string prefixOverride;  // the chosen call-area prefix, steering points and multipliers
    std::string portablePrefix;  // the prefix a portable station is in
    std::string baseCall;        // the call typed before "/"
    bool canadian = false;
    bool dx = false;
    bool typedProvinceRequired = false;
};

// The texts of the contact in progress.
struct ContactInProgress {
    std::string time;      // "HH:MM" typed, or empty: the clock's time at the save
    std::string received;  // the received exchange as accepted
    std::string sent;
    bool printed = false;  // its printer line is out (a save tried again prints none)
    std::string frequency;  // the radio's, read at the first try of the save
    std::string mode;       // the radio's mode with that frequency (hamlib's name), for its side line
    std::string utc;        // the clock's UTC at the first try of the save, for its side line
    bool timeTyped = false;  // the time was typed (CLOCKON), not read at the save
};

// The all-band totals and the claimed score.
struct LogTotals {
    double veContacts = 0;      // Canadian contacts not ending in RAC (value 18)
    double racStations = 0;     // value 17
    double dxContacts = 0;      // DX serial counter - 1
    double totalContacts = 0;
    double totalPoints = 0;
    double totalMultipliers = 0;
    double claimedScore = 0;    // points x multipliers, 0 multipliers counted as 1
    std::array<double, maxBandPositions + 1> points{};       // by BandList position
    std::array<double, maxBandPositions + 1> multipliers{};
};

// A notice for row 10 (logger/notice.h), by how urgent it is.
enum class Urgency {
    none,
    hint,     // worth a look (the printer wants paper)
    warning,  // figures on the screen may be short (a file read as zeros), a device is away
    failure,  // something the operator did is not on disk
};

struct Notice {
    Urgency urgency = Urgency::none;
    std::string text;
    bool waiting() const { return urgency != Urgency::none; }
};

// The radio as the logger uses it (logger/frequency.h, logger/radio.h); the platform owns the
// radio itself.
struct RadioUse {
    bool follow = true;     // the log follows the radio's band and mode (KESTREL_RIG_FOLLOW)
    std::string origin;     // what chose the radio: "KESTREL_RIG" or "Presband.dat"
    std::string problem;    // why there is no radio although the settings asked for one
    // The band and mode of the reading the log last acted on; none before the first.
    std::optional<radio::Placement> lastSeen;
    std::string outsideNotice;  // told when the radio left the contest bands, until it is back
    // The frequency text last read on the band of the log named, for its point file.
    std::string readOnFile;
    std::string readText;
    std::string readMode;  // the mode of that reading
};

// The CW keyer as the entry line uses it (logger/cwkeys.h); the platform owns the keyer.
struct KeyerUse {
    cwfiles::Messages messages = cwfiles::defaults();
    std::vector<std::string> problems;  // the messages files that were not used, and why
    int sendingKey = 0;                 // the F-key of the message sent last, 0 after a stop
    bool speedNotSaved = false;         // told once: the speed could not be remembered
};

// The voice keyer as the entry line of a phone log uses it (logger/voicekeys.h); the platform
// owns the keyer.
struct VoiceUse {
    int playingKey = 0;        // the F-key of the message asked for last, 0 once it ended or stopped
    std::string checkedLog;    // the log whose recordings were looked for last
    bool opened = false;       // the keyer was asked to open its device (its news are followed)
    bool repeating = false;    // auto-CQ: F2's CQ comes again until a key is pressed
    int64_t repeatAtMs = 0;    // when it comes again; 0 while it plays
    std::vector<std::string> toldMissing;  // the recordings said to be missing, once each
};

// What the feed and the scoreboard were last given (logger/outward.h).
struct OutwardUse {
    bool changed = false;                  // a contact changed since the last scoreboard post
    std::optional<int64_t> lastPostMs;
    std::string lastRadio;                 // the radio's last datagram: frequency, mode, link
    std::optional<int64_t> lastRadioMs;
    bool resending = false;                // RESEND under way: the next log and record,
    size_t resendLog = 0;                  // that log read once
    size_t resendRecord = 0;
    std::optional<std::vector<logfiles::ContactRecord>> resendRecords;
    sidefile::SideLog resendSide;
};

// The serial numbers the station sends when it is outside Canada or VE0 (logger/serials.h);
// each contact's own is the serial key of its side line.
struct SerialUse {
    serials::Choice choice = serials::Choice::automatic;  // [exchange] sent
    serials::Counter counter;  // over every log's side lines
};

// Notices about the devices that the program itself has for row 10 (a bad setting in a file),
// waiting to go up one at a time after the devices' own.
struct DeviceNews {
    std::deque<std::string> waiting;
};

// The station of several positions (logger/station.h), kept there.
struct StationView;
// The call-sign help's own state (logger/callhelp.h).
struct CallHelp;

struct LoggerState {
    explicit LoggerState(plat::Platform& platform);
    ~LoggerState();

    plat::Platform& io;
    std::string dir;  // the data directory

    // The current band/mode.
    std::string currentFile;  // e.g. "40PH.BND"
    std::string pointFile;    // "40PH.PNT"
    std::string base;         // "40PH"
    bool phoneLog = false;    // the base name holds "PH"
    std::vector<std::string> bandList;
    logfiles::PointTally tally;
    CallIndex calls;                    // the calls by contact number, with their dupe index
    sidefile::SideLog side;             // the current log's side lines in force
    int nextContact = 1;                // contacts in the current file + 1

    int bandPosition = 0;     // the current log's BandList position, 0 if it is not listed
    std::string bandTitle;    // BandTitles at that position

    // What the main screen shows, as loading and refreshMainScreen read it from the point files.
    LogTotals totals;
    std::vector<logfiles::PointTally> logTallies;  // by BandList position - 1

    // PresentBandState: operator, DX serial counter, point values, radio settings.
    logfiles::PresentBandState presband;
    std::string lastSignedIn;  // first line of Operator.dat at loading, later the sign-in

    int soundFlag = 0;
    int printerFlag = 0;
    int timeEntryFlag = 0;
    int printedLines = 0;

    ContactInProgress contact;
    CallAnalysis call;
    bool inCallField = false;  // the call-sign field is being edited

    // The cross-mode check.
    std::string carriedCall;
    int lastSaveSeconds = 0;  // seconds since midnight of the last save; 0 = none
    int carryWindow = 10;
    bool foundInOtherMode = false;
    bool returnPending = false;
    bool newMultiplier = false;

    std::string bonusText = "RAC";

    ScreenPalette palette;

    // What the operator must hear about, shown on row 10 by the entry line (logger/notice.h),
    // and when row 10 last showed one (the clock's milliseconds; none yet).
    Notice notice;
    std::optional<int64_t> noticeShownMs;

    RadioUse radio;
    KeyerUse keyer;
    VoiceUse voice;
    OutwardUse outward;
    SerialUse sentSerials;
    DeviceNews deviceNews;
    // Null while no station is set.
    std::shared_ptr<StationView> station;
    std::unique_ptr<CallHelp> help;  // never null
    // A loading failure that ends the program ("Error" and its code), and its words naming the
    // file ("20CW.PNT is missing (error 53)").
    FileError fatal = FileError::none;
    std::string fatalProblem;
    // What the terminal shows after the program ended (the screen itself is gone by then).
    std::string exitMessage;
};

}  // namespace logger
