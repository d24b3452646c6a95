// The station link through libmosquitto. A thread of its own connects to the broker, learns the
// broker's copy of this position's contacts, sends what it lacks, takes the other positions'
// contacts and keeps their caches; when the broker goes away it tries again quietly. The caller
// only queues and copies. libmosquitto is opened when the first link is, so a logger without a
// station never loads it.
#pragma once

#include <memory>
#include <string>

#include "platform/stationlink.h"

namespace station {

struct MosquittoTiming {
    int keepaliveS = 5;      // a broker that stops answering shows in about twice this
    int answerMs = 3000;     // for the broker's answer to a connect
    int retryMs = 1000;      // between attempts, doubling to retryMaxMs
    int retryMaxMs = 8000;
    int flushMs = 1500;      // closing waits this long for what is still to be sent
};

// Starts reaching the broker; link() says "connecting" until the first attempt ends. Null,
// with error saying why, when libmosquitto cannot be loaded or refuses the settings.
std::unique_ptr<StationLink> openMosquittoLink(const Choice& choice, std::string& error,
                                               const MosquittoTiming& timing = {});

}  // namespace station
