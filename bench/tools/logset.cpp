// Writes a contest directory for the measurements:
//   logset DIR [CONTACTS [CURRENT-LOG-CONTACTS [DATABASE-CALLS]]]
// (the current log is 40CW). DATABASE-CALLS: a made-up MASTER.SCP of that many calls beside
// the logs.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/logset.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 5) {
        std::fprintf(stderr, "usage: %s DIR [CONTACTS-PER-LOG [CONTACTS-IN-CURRENT-LOG [DATABASE-CALLS]]]\n", argv[0]);
        return 2;
    }
    benchset::SetShape shape;
    if (argc > 2) shape.contactsPerLog = shape.currentLogContacts = std::atoi(argv[2]);
    if (argc > 3) shape.currentLogContacts = std::atoi(argv[3]);
    if (argc > 4) shape.databaseCalls = std::atoi(argv[4]);
    if (shape.contactsPerLog < 0 || shape.contactsPerLog > logfiles::maxRecords || shape.currentLogContacts < 0 ||
        shape.currentLogContacts > logfiles::maxRecords) {
        std::fprintf(stderr, "%s: a log holds 0 to %d contacts\n", argv[0], logfiles::maxRecords);
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(argv[1], ec);
    return benchset::writeContestSet(argv[1], shape) ? 0 : 1;
}
