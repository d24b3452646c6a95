// The datagrams of the common UDP contact feed that station dashboards, rotator and amplifier
// controllers and maps listen to: "contactinfo" for a contact saved, "contactreplace" for one
// edited, "contactdelete" for one erased or deleted, "RadioInfo" for the radio. XML documents
// in that feed's element names and units (frequencies in tens of hertz, bands in MHz, time
// "YYYY-MM-DD HH:MM:SS" UTC). Pure functions of their data; every text is escaped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace feed {

struct Contact {
    std::string app = "Kestrel";
    std::string contestName;  // the Cabrillo name, "CANADA-DAY"
    std::string stationName;  // this computer's name in the feed
    std::string timestamp;    // of the save, UTC
    std::string myCall;
    std::string operatorCall;
    std::string band;         // "1.8", "3.5", "7", "14", "21", "28", "50", "144"
    int64_t frequency10Hz = 0;  // 0: not known
    std::string mode;         // "CW", "USB", "LSB", "FM", "AM"
    std::string call;
    std::string sent;         // the sent report and, for a serial, its number
    std::string sentNumber;
    std::string received;
    std::string receivedNumber;
    std::string exchange;     // the province as RAC abbreviates it
    int points = 0;
    bool multiplier = false;  // its province was new on the band and mode
    bool run = false;
    std::string id;           // 32 hex digits, fixed for the contact's life
};

struct Radio {
    std::string app = "Kestrel";
    std::string stationName;
    std::string operatorCall;
    int64_t frequency10Hz = 0;
    std::string mode;
    bool connected = false;
    bool running = false;
    std::string radioName;
};

// The feed's band for a log's metres ("40" gives "7"); empty for none.
std::string_view bandOf(std::string_view metres);

std::string contactInfo(const Contact& c);
std::string contactReplace(const Contact& c, std::string_view oldCall, std::string_view oldTimestamp);
std::string contactDelete(const Contact& c);
std::string radioInfo(const Radio& r);

}  // namespace feed
