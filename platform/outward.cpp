/*
 * Sends contacts out by UDP and posts the scoreboard by HTTP, with one worker thread for each so
 * the caller only takes a short lock. UDP datagrams pass through a bounded queue to a thread that
 * looks up the destinations first, then sends each datagram to all it could open. The scoreboard
 * keeps a single waiting document, since only the newest matters, and its thread trades it for an
 * outcome in words. Both workers turn changes between failing and working into a notice the caller
 * collects later. The open functions choose between these and the do-nothing kinds from the
 * settings.
 */
#include "platform/outward.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <curl/curl.h>

#include "platform/dynlib.h"

namespace net {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A queue bigger than this drops the oldest: a feed nobody reads must not eat the memory.
constexpr size_t maxQueued = 20000;
// Limits the whole request. postOnce caps the connecting part at 10000 ms, so with this value a
// server that can't be reached is given up after half of it.
constexpr milliseconds scoreboardTimeout{20000};

// What a setting or a server said, safe for the screen and short.
std::string shown(std::string_view s, size_t most = 40) {
    std::string out;
    for (char c : s.substr(0, most)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
    return out;
}

// The threads here never take the program's signals: the key loop does.
void blockSignals() {
    // The mask belongs to the calling thread alone, so each worker must call this before anything
    // else it does.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
}

// Everything below the private functions is shared with the worker and guarded by m_, except to_
// and text_, which stay as the constructor set them.
class UdpFeed final : public FeedSender {
public:
    UdpFeed(std::vector<Destination> to, std::string text) : to_(std::move(to)), text_(std::move(text)) {
        // Started in the body, not the initialiser list, so the mutex, queue and flags that run()
        // uses are already built.
        thread_ = std::thread([this] { run(); });
    }
    ~UdpFeed() override {
        {
            // Set under the lock so the worker can't test its wait condition, miss the flag and
            // then sleep through the notify. The join then lasts until run() has emptied the
            // queue, so datagrams queued before destruction are still tried.
            std::lock_guard<std::mutex> l(m_);
            stop_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    void send(std::string datagram) override {
        {
            std::lock_guard<std::mutex> l(m_);
            // Makes room before adding: with 20000 queued, one leaves and one enters, so the size
            // never passes the limit.
            if (queue_.size() >= maxQueued) queue_.pop_front();
            queue_.push_back(std::move(datagram));
        }
        cv_.notify_one();
    }
    size_t queued() const override {
        // A datagram the worker has already taken out is no longer counted, even if its sendto is
        // still to come.
        std::lock_guard<std::mutex> l(m_);
        return queue_.size();
    }
    bool enabled() const override { return true; }
    std::string takeNotice() override {
        std::lock_guard<std::mutex> l(m_);
        return std::exchange(notice_, {});
    }
    std::string describe() const override {
        // why_ keeps the last reason after a recovery; failing_ decides whether it is shown.
        std::lock_guard<std::mutex> l(m_);
        return "UDP feed to " + text_ + (failing_ ? ": not sent (" + why_ + ")" : "");
    }

private:
    struct Target {
        sockaddr_storage addr{};
        socklen_t len = 0;
        int fd = -1;
    };

    // Names are looked up once, on this thread, so that a slow name server never holds up a key.
    std::vector<Target> resolve() {
        std::vector<Target> out;
        for (const Destination& d : to_) {
            addrinfo hints{};
            hints.ai_socktype = SOCK_DGRAM;
            addrinfo* res = nullptr;
            const std::string port = std::to_string(d.port);
            // With no family in the hints, IPv4 and IPv6 answers are both accepted and the first
            // one is used. A name that can't be found costs only its own destination; the others
            // are still tried.
            if (getaddrinfo(d.host.c_str(), port.c_str(), &hints, &res) != 0 || res == nullptr) {
                fail("cannot find " + shown(d.host));
                continue;
            }
            Target t;
            // Copied out because freeaddrinfo below releases the list that res points into.
            std::memcpy(&t.addr, res->ai_addr, res->ai_addrlen);
            t.len = static_cast<socklen_t>(res->ai_addrlen);
            // Non-blocking, so a full socket buffer gives EAGAIN in run() and doesn't hold the
            // worker, which the destructor has to join.
            t.fd = ::socket(res->ai_family, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            freeaddrinfo(res);
            if (t.fd < 0) continue;
            // A broadcast address takes SO_BROADCAST; the option is harmless elsewhere.
            if (t.addr.ss_family == AF_INET) {
                const auto* in = reinterpret_cast<const sockaddr_in*>(&t.addr);
                if ((ntohl(in->sin_addr.s_addr) & 0xff) == 0xff) {
                    int on = 1;
                    ::setsockopt(t.fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
                }
            }
            out.push_back(t);
        }
        return out;
    }

    void fail(const std::string& why) {
        std::lock_guard<std::mutex> l(m_);
        // Only the step from working to failing makes a notice; later failures just update the
        // reason that describe() shows. Takes m_ itself, so it must not be called with the lock
        // held.
        if (!failing_) notice_ = "UDP feed: " + why;
        failing_ = true;
        why_ = why;
    }
    void succeed() {
        std::lock_guard<std::mutex> l(m_);
        if (failing_) notice_ = "UDP feed: sending again";
        failing_ = false;
    }

    void run() {
        blockSignals();
        std::vector<Target> targets = resolve();
        for (;;) {
            std::string d;
            {
                std::unique_lock<std::mutex> l(m_);
                // Wakes for work or for the end. An empty queue after waking can only mean stop_,
                // so the loop ends only once everything queued has been taken.
                cv_.wait(l, [&] { return stop_ || !queue_.empty(); });
                if (queue_.empty()) break;
                d = std::move(queue_.front());
                queue_.pop_front();
            }
            // With no targets this starts false, so succeed() can't wipe out the lookup failure;
            // datagrams are still taken off the queue and dropped.
            bool ok = !targets.empty();
            for (const Target& t : targets) {
                // EAGAIN loses this datagram for this target but doesn't count as a failure. Any
                // other error is reported, and the remaining targets still get their copy.
                if (::sendto(t.fd, d.data(), d.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&t.addr), t.len) < 0 &&
                    errno != EAGAIN) {
                    ok = false;
                    fail(std::strerror(errno));
                }
            }
            if (ok) succeed();
        }
        for (const Target& t : targets) ::close(t.fd);
    }

    std::vector<Destination> to_;
    std::string text_;
    mutable std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::string> queue_;
    bool stop_ = false;
    bool failing_ = false;
    std::string why_;
    std::string notice_;
    std::thread thread_;
};

// ---- The scoreboard ------------------------------------------------------------------------

// libcurl is opened the first time something is posted: it is large, and a logger without a
// scoreboard has no use for it.
struct Curl {
    // Each pointer takes its type from curl.h, so calls are checked against the real prototypes
    // without linking to the library.
    decltype(&::curl_global_init) globalInit;
    decltype(&::curl_easy_init) init;
    decltype(&::curl_easy_setopt) setopt;
    decltype(&::curl_easy_perform) perform;
    decltype(&::curl_easy_getinfo) getinfo;
    decltype(&::curl_easy_cleanup) cleanup;
    decltype(&::curl_easy_strerror) strerror;
    decltype(&::curl_slist_append) slistAppend;
    decltype(&::curl_slist_free_all) slistFree;
};

const Curl* curl(std::string& error) {
    // Declared before loaded because the initialiser below writes to it. That initialiser runs
    // once, and concurrent first callers wait for it, so a failed load is remembered and not tried
    // again; every later call gets the same reason.
    static std::string failure;
    static const Curl* loaded = []() -> const Curl* {
        // The handle is never closed, because the pointers taken from it are used for the rest of
        // the program.
        void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (lib == nullptr) {
            failure = "cannot load libcurl (libcurl.so.4)";
            return nullptr;
        }
        static Curl c;
        bool ok = dynlib::symbol(lib, "curl_global_init", c.globalInit) && dynlib::symbol(lib, "curl_easy_init", c.init) &&
                  dynlib::symbol(lib, "curl_easy_setopt", c.setopt) && dynlib::symbol(lib, "curl_easy_perform", c.perform) &&
                  dynlib::symbol(lib, "curl_easy_getinfo", c.getinfo) && dynlib::symbol(lib, "curl_easy_cleanup", c.cleanup) &&
                  dynlib::symbol(lib, "curl_easy_strerror", c.strerror) && dynlib::symbol(lib, "curl_slist_append", c.slistAppend) &&
                  dynlib::symbol(lib, "curl_slist_free_all", c.slistFree);
        if (!ok) {
            failure = "the libcurl found lacks a function the logger needs";
            return nullptr;
        }
        // Must come before the first easy handle; the one-time initialiser around it gives that
        // order.
        c.globalInit(CURL_GLOBAL_DEFAULT);
        return &c;
    }();
    if (loaded == nullptr) error = failure;
    return loaded;
}

// What the poster's thread shares with the poster: kept alive by the thread too, so that a
// post still under way when the program ends touches nothing freed.
struct PostState {
    // These and timeout are filled in before the thread starts and not changed afterwards, so
    // postOnce reads them without the lock. The fields after the mutex need it.
    std::string url, user, password;
    milliseconds timeout{};
    std::mutex m;
    std::condition_variable cv;
    std::string waiting;
    bool posting = false;
    bool stop = false;
    bool failing = false;
    std::string last;
    std::string notice;
};

// The outcome in words; empty for a post the server took.
std::string postOnce(const PostState& p, const std::string& body) {
    // Runs without the lock held, so post() and describe() don't wait on the network. A fresh
    // handle is made and released for each document, and nothing carries over between posts.
    std::string error;
    const Curl* c = curl(error);
    if (c == nullptr) return error;
    CURL* h = c->init();
    if (h == nullptr) return "libcurl would not start";
    curl_slist* headers = c->slistAppend(nullptr, "Content-Type: text/xml");
    c->setopt(h, CURLOPT_URL, p.url.c_str());
    c->setopt(h, CURLOPT_POST, 1L);
    // libcurl keeps this pointer and does not copy the text, so body must stay unchanged until
    // perform returns. The size is given next, so the length doesn't depend on a terminating null.
    c->setopt(h, CURLOPT_POSTFIELDS, body.c_str());
    c->setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    c->setopt(h, CURLOPT_HTTPHEADER, headers);
    c->setopt(h, CURLOPT_USERAGENT, "Kestrel");
    // Keeps libcurl from using signals for its time-outs, which isn't safe in a program with
    // several threads.
    c->setopt(h, CURLOPT_NOSIGNAL, 1L);
    c->setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(p.timeout.count()));
    // The smaller of the two: a timeout of 3000 gives 3000, one of 20000 gives 10000. The cast
    // matters because setopt is variadic and reads a long.
    c->setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::min<int64_t>(p.timeout.count(), 10000)));
    // The reply's text is not wanted; without a writer libcurl would print it on the terminal.
    curl_write_callback discard = [](char*, size_t size, size_t n, void*) { return size * n; };
    c->setopt(h, CURLOPT_WRITEFUNCTION, discard);
    if (!p.user.empty()) {
        c->setopt(h, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        c->setopt(h, CURLOPT_USERNAME, p.user.c_str());
        c->setopt(h, CURLOPT_PASSWORD, p.password.c_str());
    }
    std::string why;
    CURLcode rc = c->perform(h);
    if (rc != CURLE_OK) {
        why = shown(c->strerror(rc), 40);
    } else {
        long status = 0;
        c->getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        // Redirects aren't followed by default, so a 301 also ends up here as "HTTP 301".
        if (status < 200 || status > 299) why = "HTTP " + std::to_string(status);
    }
    // The handle refers to this list during the transfer, so it is freed only after perform.
    c->slistFree(headers);
    c->cleanup(h);
    return why;
}

void runPoster(const std::shared_ptr<PostState>& p) {
    blockSignals();
    for (;;) {
        std::string body;
        {
            std::unique_lock<std::mutex> l(p->m);
            p->cv.wait(l, [&] { return p->stop || !p->waiting.empty(); });
            // Tested before the document is taken, so a stop drops whatever still waits.
            if (p->stop) return;
            // Emptying the slot and setting posting happen under one lock, so finish() never sees
            // a moment when a document is neither waiting nor being posted.
            body = std::exchange(p->waiting, {});
            p->posting = true;
        }
        const std::string why = postOnce(*p, body);
        {
            std::lock_guard<std::mutex> l(p->m);
            p->posting = false;
            // A failure is told once; the next interval tries again, and a post that gets
            // through after failures says so.
            if (!why.empty() && !p->failing) p->notice = "Scoreboard not posted: " + why;
            if (why.empty() && p->failing) p->notice = "Scoreboard posted again";
            p->failing = !why.empty();
            p->last = why.empty() ? "posted" : "not posted (" + why + ")";
        }
        // Wakes finish(), which waits on the same condition variable as this thread; that is why
        // notify_all is used throughout.
        p->cv.notify_all();
    }
}

class HttpPoster final : public ScorePoster {
public:
    HttpPoster(std::string url, std::string user, std::string password, milliseconds timeout)
        : p_(std::make_shared<PostState>()) {
        p_->url = std::move(url);
        p_->user = std::move(user);
        p_->password = std::move(password);
        p_->timeout = timeout;
        // Comes last because the thread reads the fields set above. Detached, so destroying the
        // poster doesn't wait for a slow server.
        std::thread([p = p_] { runPoster(p); }).detach();
    }
    ~HttpPoster() override {
        {
            std::lock_guard<std::mutex> l(p_->m);
            p_->stop = true;
            // A document not yet started is given up here; a caller that wants it sent calls
            // finish() first.
            p_->waiting.clear();
        }
        p_->cv.notify_all();
    }
    void post(std::string document) override {
        {
            std::lock_guard<std::mutex> l(p_->m);
            // An empty document counts as nothing waiting: it starts no post, and it withdraws one
            // not yet taken.
            p_->waiting = std::move(document);
        }
        p_->cv.notify_all();
    }
    bool enabled() const override { return true; }
    std::string takeNotice() override {
        std::lock_guard<std::mutex> l(p_->m);
        return std::exchange(p_->notice, {});
    }
    std::string describe() const override {
        std::lock_guard<std::mutex> l(p_->m);
        std::string s = "scoreboard " + shown(p_->url, 50);
        if (!p_->last.empty()) s += ": " + p_->last;
        return s;
    }
    void finish(int ms) override {
        std::unique_lock<std::mutex> l(p_->m);
        // Returns at once when nothing is pending, otherwise after the post or after ms, whichever
        // is first. It doesn't tell which; the outcome is in describe() or the notice.
        p_->cv.wait_for(l, milliseconds(ms), [&] { return p_->waiting.empty() && !p_->posting; });
    }

private:
    std::shared_ptr<PostState> p_;
};

}  // namespace

bool parseDestinations(const std::string& text, std::vector<Destination>& out, std::string& error) {
    out.clear();
    std::string_view rest = text;
    while (!rest.empty()) {
        // Cuts one piece off the front each round. A trailing comma leaves nothing and is
        // accepted, but "a:1,,b:2" has an empty middle piece and is refused.
        const size_t comma = rest.find(',');
        std::string_view one = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        while (!one.empty() && one.front() == ' ') one.remove_prefix(1);
        while (!one.empty() && one.back() == ' ') one.remove_suffix(1);
        Destination d;
        // The last colon splits host from port, so "[::1]:9000" gives "[::1]" and "9000", and the
        // brackets then come off to leave "::1". Without a colon both parts are empty and the
        // check below fails.
        size_t colon = one.rfind(':');
        std::string_view host = colon == std::string_view::npos ? std::string_view() : one.substr(0, colon);
        if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
        std::string_view port = colon == std::string_view::npos ? std::string_view() : one.substr(colon + 1);
        auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), d.port);
        const bool hostOk = !host.empty() && host.find_first_of(" /@") == std::string_view::npos;
        // Comparing end with the end of the text refuses "90x", where from_chars stops early with
        // no error. It also reads a minus sign, hence the lower bound.
        if (!hostOk || port.empty() || ec != std::errc() || end != port.data() + port.size() || d.port < 1 ||
            d.port > 65535) {
            // Entries before the bad one remain in out, so a caller must go by the result and not
            // by what out holds.
            error = "\"" + shown(one) + "\" is not HOST:PORT";
            return false;
        }
        d.host = std::string(host);
        out.push_back(d);
    }
    if (out.empty()) error = "no HOST:PORT";
    return !out.empty();
}

std::unique_ptr<FeedSender> openFeed(const conf::Settings& s) {
    const conf::Value& v = s.get("feed.udp");
    // Not set or empty means no feed and no notice. A bad value gives a notice too, and one bad
    // destination turns off the whole list.
    if (!v || v->empty()) return std::make_unique<NoFeed>();
    std::vector<Destination> to;
    std::string error;
    if (!parseDestinations(*v, to, error))
        return std::make_unique<NoFeed>(v.label() + ": " + error, v.badNotice("no UDP feed"));
    return std::make_unique<UdpFeed>(std::move(to), shown(*v, 60));
}

std::unique_ptr<ScorePoster> openScoreboard(const conf::Settings& s) {
    const conf::Value& url = s.get("scoreboard.url");
    if (!url || url->empty()) return std::make_unique<NoPoster>();
    if (!url->starts_with("http://") && !url->starts_with("https://"))
        return std::make_unique<NoPoster>(url.label() + ": not an http:// or https:// address",
                                          url.badNotice("no scoreboard"));
    std::string password;
    // A password file that is named but can't be read turns the scoreboard off, rather than
    // posting without the password. The password is sent only when a user is set too.
    if (const conf::Value& pf = s.get("scoreboard.password_file"); pf) {
        std::string problem;
        password = conf::readSecret(pf, problem);
        if (!problem.empty()) return std::make_unique<NoPoster>(problem, pf.badNotice("no scoreboard"));
    }
    const conf::Value& user = s.get("scoreboard.user");
    return httpPoster(*url, user ? *user : std::string(), password, scoreboardTimeout);
}

std::unique_ptr<ScorePoster> httpPoster(std::string url, std::string user, std::string password,
                                        std::chrono::milliseconds timeout) {
    return std::make_unique<HttpPoster>(std::move(url), std::move(user), std::move(password), timeout);
}

}  // namespace net
