/*
 * Keeps a station's link to its MQTT broker on a thread of its own, with libmosquitto loaded at
 * run time. MosquittoLink, on the caller's side, and Session, on the thread, meet in Shared: a
 * call changes the Core under the mutex, queues messages in the outbox and writes to an event
 * descriptor that ends the thread's poll. Session connects, subscribes, and sends itself a token
 * whose return shows that the retained messages are in. It then serves outbox, socket and caches
 * until the connection fails, rests and tries again. Destroying the link sets stop and waits a
 * limited time for the thread.
 */
#include "platform/mosquittolink.h"

#include <mosquitto.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/dynlib.h"

namespace station {
namespace {

using Clock = std::chrono::steady_clock;

int64_t wallMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Waits and deadlines are counted on this clock, because a change of the system time would stretch
// or cut them. The Core is given wallMs() instead.
int64_t steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(Clock::now().time_since_epoch()).count();
}

// libmosquitto is opened the first time a link is, not at the program's start.
struct Mosquitto {
    // The pointer types come from the library's own header, so a call with wrong arguments does
    // not compile.
    decltype(&::mosquitto_lib_init) libInit;
    decltype(&::mosquitto_new) create;
    decltype(&::mosquitto_destroy) destroy;
    decltype(&::mosquitto_username_pw_set) usernamePw;
    decltype(&::mosquitto_tls_set) tlsSet;
    decltype(&::mosquitto_int_option) intOption;
    decltype(&::mosquitto_will_set) willSet;
    decltype(&::mosquitto_max_inflight_messages_set) maxInflight;
    decltype(&::mosquitto_connect_async) connectAsync;
    decltype(&::mosquitto_disconnect) disconnect;
    decltype(&::mosquitto_publish) publish;
    decltype(&::mosquitto_subscribe_multiple) subscribeMultiple;
    decltype(&::mosquitto_loop_read) loopRead;
    decltype(&::mosquitto_loop_write) loopWrite;
    decltype(&::mosquitto_loop_misc) loopMisc;
    decltype(&::mosquitto_socket) socket;
    decltype(&::mosquitto_want_write) wantWrite;
    decltype(&::mosquitto_connect_callback_set) onConnect;
    decltype(&::mosquitto_disconnect_callback_set) onDisconnect;
    decltype(&::mosquitto_publish_callback_set) onPublish;
    decltype(&::mosquitto_message_callback_set) onMessage;
    decltype(&::mosquitto_subscribe_callback_set) onSubscribe;
    decltype(&::mosquitto_strerror) strerror;
    decltype(&::mosquitto_connack_string) connackString;
};

const Mosquitto* library(std::string& error) {
    // Static, so that the lambda can write it without a capture and later calls can repeat the
    // text.
    static std::string failure;
    // The initialiser runs once, even with several callers at the same time. A failure is
    // therefore final for the program's run: later calls return null with the same text and do not
    // try to load again.
    static const Mosquitto* loaded = []() -> const Mosquitto* {
        void* lib = dlopen(KESTREL_MOSQUITTO_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (lib == nullptr) {
            const char* why = dlerror();
            failure = std::string("cannot load libmosquitto (") + (why ? why : KESTREL_MOSQUITTO_SONAME) + ")";
            return nullptr;
        }
        static Mosquitto m;
        // One missing function is enough to give the library up, so the rest of the code can call
        // through any pointer without a test.
        bool ok = dynlib::symbol(lib, "mosquitto_lib_init", m.libInit) && dynlib::symbol(lib, "mosquitto_new", m.create) &&
                  dynlib::symbol(lib, "mosquitto_destroy", m.destroy) &&
                  dynlib::symbol(lib, "mosquitto_username_pw_set", m.usernamePw) &&
                  dynlib::symbol(lib, "mosquitto_tls_set", m.tlsSet) && dynlib::symbol(lib, "mosquitto_int_option", m.intOption) &&
                  dynlib::symbol(lib, "mosquitto_will_set", m.willSet) &&
                  dynlib::symbol(lib, "mosquitto_max_inflight_messages_set", m.maxInflight) &&
                  dynlib::symbol(lib, "mosquitto_connect_async", m.connectAsync) &&
                  dynlib::symbol(lib, "mosquitto_disconnect", m.disconnect) && dynlib::symbol(lib, "mosquitto_publish", m.publish) &&
                  dynlib::symbol(lib, "mosquitto_subscribe_multiple", m.subscribeMultiple) &&
                  dynlib::symbol(lib, "mosquitto_loop_read", m.loopRead) && dynlib::symbol(lib, "mosquitto_loop_write", m.loopWrite) &&
                  dynlib::symbol(lib, "mosquitto_loop_misc", m.loopMisc) && dynlib::symbol(lib, "mosquitto_socket", m.socket) &&
                  dynlib::symbol(lib, "mosquitto_want_write", m.wantWrite) &&
                  dynlib::symbol(lib, "mosquitto_connect_callback_set", m.onConnect) &&
                  dynlib::symbol(lib, "mosquitto_disconnect_callback_set", m.onDisconnect) &&
                  dynlib::symbol(lib, "mosquitto_publish_callback_set", m.onPublish) &&
                  dynlib::symbol(lib, "mosquitto_message_callback_set", m.onMessage) &&
                  dynlib::symbol(lib, "mosquitto_subscribe_callback_set", m.onSubscribe) &&
                  dynlib::symbol(lib, "mosquitto_strerror", m.strerror) &&
                  dynlib::symbol(lib, "mosquitto_connack_string", m.connackString);
        if (!ok) {
            failure = "the libmosquitto found (" KESTREL_MOSQUITTO_SONAME ") lacks a function the logger needs";
            return nullptr;
        }
        // libmosquitto wants this before its other functions; inside the static initialiser it
        // happens exactly once.
        m.libInit();
        return &m;
    }();
    if (loaded == nullptr) error = failure;
    return loaded;
}

// What the caller and the link's thread share; the lock is never held across a network call.
struct Shared {
    explicit Shared(Choice c) : core(std::move(c)) {}
    // Guards core, outbox, stop and finished. wakeFd is set before the thread starts, so the
    // thread reads it without the lock.
    std::mutex m;
    std::condition_variable ended;
    Core core;
    std::deque<Outgoing> outbox;
    // Set by the link's destructor and read by the thread; finished goes the other way.
    bool stop = false;
    bool finished = false;
    int wakeFd = -1;

    void wake() const {
        // An eventfd takes 8-byte numbers and adds them up, so several wakes before a read merge
        // into one. A write that fails because the counter is full loses nothing: the descriptor
        // is readable already.
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeFd, &one, sizeof one);
    }
};

// The link's thread: it alone touches the mosquitto handle.
class Session {
public:
    Session(const Mosquitto& lib, std::shared_ptr<Shared> s, MosquittoTiming t) : L(lib), s_(std::move(s)), t_(t) {}

    void run() {
        {
            std::lock_guard lock(s_->m);
            s_->core.loadCaches();
            // A copy of the thread's own, so that later uses of the choice need no lock.
            choice_ = s_->core.choice();
        }
        syncTopic_ = choice_.tree.sync(choice_.position);
        // A broker keeps one connection per client id, so two programs with the same station,
        // contest and position would push each other off.
        const std::string id = "kestrel-" + choice_.tree.station + "-" + choice_.tree.contest + "-" + choice_.position;
        // The handle is made here and not in the constructor because it stores this: the Session
        // is moved into the thread first and has its final address only now. The clean session
        // (true) makes the broker forget the subscriptions, so connected() subscribes each time.
        mosq_ = L.create(id.c_str(), true, this);
        if (mosq_ == nullptr) {
            finish("libmosquitto could not make a client");
            return;
        }
        if (!setUp()) return;
        int retry = t_.retryMs;
        while (!stopping()) {
            // The rest doubles after each attempt that did not catch up. With retryMs 1000 and
            // retryMaxMs 8000 the rests are 1000, 2000, 4000, 8000 and 8000 ms; one that caught up
            // starts again at 1000.
            if (session()) retry = t_.retryMs;
            if (stopping()) break;
            rest(retry);
            retry = std::min(retry * 2, t_.retryMaxMs);
        }
        close();
        finish({});
    }

private:
    // Credentials, TLS, the will and the callbacks; false (the thread ends) when refused.
    bool setUp() {
        if (!choice_.user.empty() &&
            L.usernamePw(mosq_, choice_.user.c_str(), choice_.password.empty() ? nullptr : choice_.password.c_str()) !=
                MOSQ_ERR_SUCCESS) {
            finish("libmosquitto refused the user name");
            return false;
        }
        if (choice_.tls) {
            // Without a CA file the system's own certificates are used to check the broker.
            int rc = choice_.caFile.empty() ? L.intOption(mosq_, MOSQ_OPT_TLS_USE_OS_CERTS, 1)
                                            : L.tlsSet(mosq_, choice_.caFile.c_str(), nullptr, nullptr, nullptr, nullptr);
            if (rc != MOSQ_ERR_SUCCESS) {
                finish(std::string("TLS not set up: ") + L.strerror(rc));
                return false;
            }
        }
        std::string willText;
        {
            std::lock_guard lock(s_->m);
            willText = s_->core.offline().payload;
        }
        const std::string willTopic = choice_.tree.status(choice_.position);
        // The will has to be set before connecting. The broker publishes it by itself when the
        // connection ends without a proper disconnect, so others learn that this position is gone;
        // being retained, it also reaches those who connect later.
        L.willSet(mosq_, willTopic.c_str(), static_cast<int>(willText.size()), willText.data(), 1, true);
        L.intOption(mosq_, MOSQ_OPT_TCP_NODELAY, 1);
        // Up to 200 QoS 1 messages may be under way at once; further ones queue inside the
        // library.
        L.maxInflight(mosq_, 200);
        // Lambdas without captures serve as the C function pointers, and me is the this given to
        // create. The callbacks run on this thread, inside calls into libmosquitto, so Session's
        // fields need no lock. arrived() takes the shared mutex, which is not recursive: calling
        // into the library with it held could deadlock.
        L.onConnect(mosq_, [](mosquitto*, void* me, int rc) { static_cast<Session*>(me)->connected(rc); });
        L.onDisconnect(mosq_, [](mosquitto*, void* me, int rc) { static_cast<Session*>(me)->disconnected(rc); });
        L.onSubscribe(mosq_, [](mosquitto*, void* me, int mid, int, const int*) { static_cast<Session*>(me)->subscribed(mid); });
        L.onPublish(mosq_, [](mosquitto*, void* me, int) { --static_cast<Session*>(me)->inflight_; });
        L.onMessage(mosq_, [](mosquitto*, void* me, const mosquitto_message* m) { static_cast<Session*>(me)->arrived(m); });
        return true;
    }

    bool stopping() {
        std::lock_guard lock(s_->m);
        return s_->stop;
    }

    // One connection, from the attempt until it fails or the link closes; true when it got as far
    // as catching up.
    bool session() {
        {
            std::lock_guard lock(s_->m);
            s_->core.connecting();
            token_ = s_->core.syncToken();
        }
        // The same Session serves all attempts, so what the last one left is cleared first.
        answered_ = synced_ = false;
        why_.clear();
        inflight_ = 0;
        // Success means only that the attempt has begun; the broker's verdict comes later through
        // connected().
        int rc = L.connectAsync(mosq_, choice_.host.c_str(), choice_.port, t_.keepaliveS);
        if (rc != MOSQ_ERR_SUCCESS) {
            lost(rc == MOSQ_ERR_ERRNO ? std::string("cannot reach ") + choice_.brokerText() : L.strerror(rc));
            return false;
        }
        alive_ = true;
        const int64_t started = steadyMs();
        while (alive_ && !stopping()) {
            sendOutbox();
            step(waitMs(started));
            // A broker that accepts the connection but stays silent would otherwise hold the
            // attempt open.
            if (!answered_ && steadyMs() - started > t_.answerMs) {
                why_ = "the broker did not answer";
                alive_ = false;
            }
        }
        // When the loop ends because of stop, the connection is left open on purpose: close()
        // still needs it for the last messages.
        if (!alive_) {
            L.disconnect(mosq_);
            lost(why_.empty() ? "the connection was lost" : why_);
        }
        return synced_;
    }

    // How long one pass may wait: the broker's answer, a cache due, the keep-alive's second.
    int waitMs(int64_t started) {
        // A second at most, so that loopMisc gets its turn for the keep-alive even on a quiet
        // link. The lower bound of 1 below matters because a deadline already past gives a
        // negative number, and poll would take that as waiting without end.
        int64_t wait = 1000;
        if (!answered_) wait = std::min<int64_t>(wait, std::max<int64_t>(1, started + t_.answerMs - steadyMs()));
        int64_t cacheWait = -1;
        std::vector<CacheWrite> writes;
        {
            std::lock_guard lock(s_->m);
            writes = s_->core.cachesDue(wallMs(), cacheWait);
        }
        // The files are written after the lock is released, so a slow disk does not hold up the
        // caller.
        writeCaches(choice_.dir, writes);
        if (cacheWait >= 0) wait = std::min(wait, std::max<int64_t>(1, cacheWait));
        return static_cast<int>(wait);
    }

    // One wait for the socket or the caller, then whatever libmosquitto has to do.
    void step(int timeoutMs) {
        // A negative descriptor (no socket yet) is passed over by poll.
        pollfd fds[2] = {{L.socket(mosq_), POLLIN, 0}, {s_->wakeFd, POLLIN, 0}};
        // POLLOUT is asked for only when there is something to write: an idle socket is nearly
        // always writable, and poll would return at once on each pass.
        if (L.wantWrite(mosq_)) fds[0].events |= POLLOUT;
        int n = ::poll(fds, 2, timeoutMs);
        if (n > 0 && (fds[1].revents & POLLIN)) {
            uint64_t count;
            // Reading sets the counter back to zero, or poll would keep returning at once. The
            // outbox itself is emptied by sendOutbox() at the start of the next pass.
            [[maybe_unused]] ssize_t r = ::read(s_->wakeFd, &count, sizeof count);
        }
        // Hang-ups and errors go through the read too, so that libmosquitto finds the loss and
        // reports it.
        if (n > 0 && fds[0].fd >= 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) check(L.loopRead(mosq_, 1));
        // Asked anew, because what was just read may have queued an answer. alive_ is tested since
        // a callback may have ended the session meanwhile.
        if (alive_ && L.wantWrite(mosq_)) check(L.loopWrite(mosq_, 1));
        if (alive_) check(L.loopMisc(mosq_));
    }

    void check(int rc) {
        if (rc == MOSQ_ERR_SUCCESS) return;
        // The first reason stands: a refusal noted by connected() is not covered by the error that
        // follows it.
        if (why_.empty()) why_ = rc == MOSQ_ERR_KEEPALIVE ? "the broker stopped answering" : "the connection was lost";
        alive_ = false;
    }

    void sendOutbox() {
        std::deque<Outgoing> todo;
        {
            std::lock_guard lock(s_->m);
            // The swap takes the whole queue in one short hold of the lock; publishing then
            // happens without it.
            todo.swap(s_->outbox);
        }
        send(todo);
    }

    template <typename Messages>
    void send(const Messages& messages) {
        for (const Outgoing& m : messages) {
            // QoS 1 and retained: the broker keeps the last payload of each topic for those who
            // subscribe later.
            int rc = L.publish(mosq_, nullptr, m.topic.c_str(), static_cast<int>(m.payload.size()), m.payload.data(), 1, true);
            if (rc == MOSQ_ERR_SUCCESS) ++inflight_;
        }
    }

    void connected(int rc) {
        answered_ = true;
        if (rc != 0) {
            why_ = std::string("the broker refused: ") + L.connackString(rc);
            alive_ = false;
            return;
        }
        // Named variables keep the strings alive while subs points into them.
        const std::string slots = choice_.tree.slotFilter(), statuses = choice_.tree.statusFilter();
        char* subs[] = {const_cast<char*>(slots.c_str()), const_cast<char*>(statuses.c_str()),
                        const_cast<char*>(syncTopic_.c_str())};
        // QoS 0: the broker sends every retained message at once; QoS 1 would stop at its queue's
        // limit. A message lost with a connection is learnt again at the next connect.
        if (L.subscribeMultiple(mosq_, &subscribeMid_, 3, subs, 0, 0, nullptr) != MOSQ_ERR_SUCCESS) alive_ = false;
    }

    // The broker sends the retained messages of a subscription before anything published after
    // it, so the sync message's return marks the end of the broker's copy.
    void subscribed(int mid) {
        // Only the answer to the subscription made in connected() may start the sync message.
        if (mid != subscribeMid_) return;
        // Not retained, so the token is not kept by the broker for a later connect.
        L.publish(mosq_, nullptr, syncTopic_.c_str(), static_cast<int>(token_.size()), token_.data(), 1, false);
    }

    void disconnected(int rc) {
        if (rc != 0 && why_.empty()) why_ = "the connection was lost";
        alive_ = false;
    }

    void arrived(const mosquitto_message* m) {
        if (m->topic == nullptr) return;
        std::string_view topic(m->topic);
        // Both views point into the library's message, which is valid only during this callback.
        // An empty payload may come as a null pointer and becomes a view of length 0.
        std::string_view payload(static_cast<const char*>(m->payload), m->payload == nullptr ? 0 : m->payloadlen);
        std::vector<Outgoing> out;
        if (topic == syncTopic_) {
            // A token that is not this attempt's, or a second copy of it, changes nothing.
            if (payload != token_ || synced_) return;
            std::lock_guard lock(s_->m);
            out = s_->core.synced(wallMs());
            synced_ = true;
        } else {
            std::lock_guard lock(s_->m);
            s_->core.message(topic, payload, m->retain, wallMs(), out);
        }
        // The replies are sent after the scopes above have released the lock.
        send(out);
    }

    void lost(std::string why) {
        std::vector<CacheWrite> writes;
        {
            std::lock_guard lock(s_->m);
            s_->core.lost(std::move(why));
            // With the connection gone all caches are written at once, without waiting for their
            // due time.
            writes = s_->core.allCaches();
        }
        writeCaches(choice_.dir, writes);
    }

    // Between attempts: the caller's wake-ups end the rest only when the link closes.
    void rest(int ms) {
        // The end is fixed once, so wake-ups do not lengthen the rest: woken 500 ms into 2000, it
        // waits for the remaining 1500. Messages queued meanwhile stay in the outbox for the next
        // attempt.
        const int64_t until = steadyMs() + ms;
        while (!stopping()) {
            const int64_t left = until - steadyMs();
            if (left <= 0) return;
            pollfd fd{s_->wakeFd, POLLIN, 0};
            if (::poll(&fd, 1, static_cast<int>(left)) > 0) {
                uint64_t count;
                [[maybe_unused]] ssize_t r = ::read(s_->wakeFd, &count, sizeof count);
            }
        }
    }

    // What is still to be sent goes, for a moment, with the word that this position left.
    void close() {
        if (alive_ && synced_) {
            // The queue goes first, so that the offline status is the last word on this position.
            sendOutbox();
            std::vector<Outgoing> bye;
            {
                std::lock_guard lock(s_->m);
                bye.push_back(s_->core.offline());
            }
            send(bye);
            const int64_t until = steadyMs() + t_.flushMs;
            while (alive_ && (inflight_ > 0 || L.wantWrite(mosq_)) && steadyMs() < until) step(20);
        }
        // After a proper disconnect the broker drops the will, which is why the offline status was
        // sent explicitly above.
        L.disconnect(mosq_);
        std::vector<CacheWrite> writes;
        {
            std::lock_guard lock(s_->m);
            writes = s_->core.allCaches();
        }
        writeCaches(choice_.dir, writes);
    }

    void finish(const std::string& why) {
        // Each way out of run() passes through here once. The handle is destroyed before finished
        // is set and without the lock; it is null when create failed.
        if (mosq_ != nullptr) L.destroy(mosq_);
        mosq_ = nullptr;
        std::lock_guard lock(s_->m);
        if (!why.empty()) s_->core.lost(why);
        s_->finished = true;
        s_->ended.notify_all();
    }

    const Mosquitto& L;
    std::shared_ptr<Shared> s_;
    MosquittoTiming t_;
    Choice choice_;
    mosquitto* mosq_ = nullptr;
    std::string syncTopic_;
    std::string token_;
    std::string why_;
    int subscribeMid_ = -1;
    int inflight_ = 0;
    bool alive_ = false;
    bool answered_ = false;
    bool synced_ = false;
};

class MosquittoLink final : public StationLink {
public:
    MosquittoLink(const Mosquitto& lib, const Choice& c, const MosquittoTiming& t, int wakeFd)
        : s_(std::make_shared<Shared>(c)), timing_(t) {
        s_->wakeFd = wakeFd;
        // The thread takes no signals: they stay with the program's own thread, and a write to
        // a socket the broker closed fails instead of raising SIGPIPE.
        sigset_t all, old;
        sigfillset(&all);
        // A new thread inherits the signal mask of the one that starts it, so all signals are
        // blocked just for the start and the old mask is put back afterwards.
        pthread_sigmask(SIG_SETMASK, &all, &old);
        // The Session holds its own reference to Shared, which therefore outlives the link if the
        // thread does.
        thread_ = std::thread([session = Session(lib, s_, t)]() mutable { session.run(); });
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
    }

    // Closing sends what is queued for a moment; a thread still in a network call ends on its own.
    ~MosquittoLink() override {
        std::unique_lock lock(s_->m);
        s_->stop = true;
        s_->wake();
        // wait_for gives up the lock while it waits; the thread needs it to see stop and to set
        // finished. With flushMs 1000 the wait lasts 1500 ms at most.
        bool done = s_->ended.wait_for(lock, std::chrono::milliseconds(timing_.flushMs + 500), [&] { return s_->finished; });
        lock.unlock();
        // The descriptor is closed only after the join, because a thread that is still running may
        // poll it.
        if (done) {
            thread_.join();
            ::close(s_->wakeFd);
        } else {
            thread_.detach();
        }
    }

    Link link() const override {
        std::lock_guard lock(s_->m);
        return s_->core.link();
    }

    void publish(std::vector<stationlog::Contact> slots) override {
        std::vector<Outgoing> out;
        std::lock_guard lock(s_->m);
        // The lock covers both the Core's change and the queueing, so the outbox keeps the order
        // in which the Core made the messages. Nothing is sent here; the thread does that after
        // the wake.
        s_->core.publish(std::move(slots), wallMs(), out);
        if (out.empty()) return;
        s_->outbox.insert(s_->outbox.end(), out.begin(), out.end());
        s_->wake();
    }

    void announce(const stationlog::Status& st) override {
        std::vector<Outgoing> out;
        std::lock_guard lock(s_->m);
        s_->core.announce(st, wallMs(), out);
        if (out.empty()) return;
        s_->outbox.insert(s_->outbox.end(), out.begin(), out.end());
        s_->wake();
    }

    // Contacts from other positions collect in the Core until the program asks for them here; the
    // thread does not call into the program.
    std::vector<stationlog::Contact> takeArrived() override {
        std::lock_guard lock(s_->m);
        return s_->core.takeArrived();
    }

    std::vector<Position> positions() const override {
        std::lock_guard lock(s_->m);
        return s_->core.positions();
    }

    std::string takeNews() override {
        std::lock_guard lock(s_->m);
        return s_->core.takeNews();
    }

    Description describe() const override {
        std::lock_guard lock(s_->m);
        return s_->core.describe();
    }

private:
    std::shared_ptr<Shared> s_;
    MosquittoTiming timing_;
    std::thread thread_;
};

}  // namespace

// Null, with error set, when the library or the event descriptor is not to be had. A link that is
// returned says nothing yet about the broker, since connecting happens on its thread.
std::unique_ptr<StationLink> openMosquittoLink(const Choice& choice, std::string& error, const MosquittoTiming& timing) {
    const Mosquitto* lib = library(error);
    if (lib == nullptr) return nullptr;
    // Non-blocking, so neither a wake nor the read that clears it can hang. The link takes the
    // descriptor over.
    int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        error = "no event file for the station link";
        return nullptr;
    }
    return std::make_unique<MosquittoLink>(*lib, choice, timing, wakeFd);
}

}  // namespace station
