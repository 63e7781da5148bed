#include "scan/InFlightScan.h"

#include "core/EventLog.h"
#include "core/GameTable.h"
#include "core/ServerCollection.h"
#include "protocol/Records.h"
#include "scan/RefreshFlags.h"
#include "scan/RetryDelay.h"
#include "scan/ScanPacer.h"
#include "scan/ScannedServer.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kBatch = 64;
constexpr int64_t kNsPerMs = 1000000;
// The longest the thread waits before it looks at the stop request again.
constexpr int kStopCheckMs = 50;
// After a send the kernel refused for want of buffers, the next try waits this long.
constexpr int64_t kSendBackoffNs = kNsPerMs;
constexpr int kMaxTries = 4; // the first and at most three more

enum class TargetState : uint8_t { Queued, Outstanding, RetryQueued, Done };

struct Target {
    int32_t nIndex = 0;
    SCAN_ENDPOINT endpoint;
    uint32_t recordIp = 0; // the record's dwIP and nPort when it was queued
    int32_t recordPort = 0;
    std::array<int64_t, kMaxTries> sentNs{}; // of each try; the time-out runs from the first
    uint8_t tries = 0;
    uint8_t replies = 0; // counted up to the tries sent
    bool knownDown = false;
    TargetState state = TargetState::Queued;
};

// When a server's time-out ends: its first send plus the time-out.
struct Deadline {
    uint32_t target;
    int64_t atNs;
};

// A try that may need another after the retry delay.
struct TryWatch {
    uint32_t target;
    int64_t sentNs;
    uint8_t tries;
};

uint64_t KeyOf(const SCAN_ENDPOINT& e)
{
    return (static_cast<uint64_t>(e.ip) << 16) | e.port;
}

// The address the threaded scan would ask: the record's address text, else its dwIP.
bool EndpointOf(const SERVER_INFO& record, SCAN_ENDPOINT& out)
{
    out.port = static_cast<uint16_t>(record.nPort);
    in_addr parsed{};
    if (::inet_pton(AF_INET, record.szAddress, &parsed) == 1) {
        out.ip = ntohl(parsed.s_addr);
        return true;
    }
    if (record.szAddress[0] != '\0') {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_DGRAM;
        addrinfo* results = nullptr;
        if (::getaddrinfo(record.szAddress, nullptr, &hints, &results) == 0 && results) {
            out.ip = ntohl(reinterpret_cast<const sockaddr_in*>(results->ai_addr)->sin_addr.s_addr);
            ::freeaddrinfo(results);
            return true;
        }
    }
    out.ip = record.dwIP;
    return record.dwIP != 0;
}

bool IsTransientSendError(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == ENOBUFS || error == ENOMEM ||
           error == EINTR;
}

class InFlightRun {
public:
    InFlightRun(int game, const SCAN_SETTINGS& settings, const SCAN_PROTOCOL& protocol,
                ScanTransport& transport)
        : m_game(game), m_settings(settings), m_protocol(protocol), m_transport(transport),
          m_timeoutNs(static_cast<int64_t>(settings.timeoutMs) * kNsPerMs),
          m_pacer(StartRateOf(game, settings.rate), settings.rate, m_timeoutNs, transport.Clock()),
          m_retryDelay(m_timeoutNs)
    {
    }

    void Load(const ServerPredicate& predicate)
    {
        SERVER_COLLECTION& servers = GameServers(m_game);
        std::lock_guard<std::mutex> lock(servers.lock);
        m_targets.reserve(servers.vServers.size());
        for (const SERVER_INFO& record : servers.vServers) {
            if (predicate && !predicate(record))
                continue;
            Target target;
            target.nIndex = record.nIndex;
            target.recordIp = record.dwIP;
            target.recordPort = record.nPort;
            // Silent on its previous scan: one try is enough.
            target.knownDown = record.cFailures > 0 && record.dwPing == PING_NO_ANSWER;
            if (!EndpointOf(record, target.endpoint))
                target.endpoint = SCAN_ENDPOINT{};
            m_byEndpoint.emplace(KeyOf(target.endpoint), static_cast<uint32_t>(m_targets.size()));
            m_targets.push_back(target);
        }
        m_counts.queued = static_cast<int>(m_targets.size());
    }

    SCAN_COUNTS Run()
    {
        LogMessage(LOG_MILESTONE, "Prepare to scan %d servers in flight (%d at most, %d per second).",
                   m_counts.queued, m_settings.inFlight, m_pacer.Rate());
        BeginScanProgress(m_targets.size());
        const int64_t startedNs = m_transport.Clock();
        while (m_finished < m_targets.size()) {
            if (bStopScan.load()) {
                m_counts.stopped = true;
                break;
            }
            // Whatever arrived before `now` is taken before anything falls due
            // at `now`: a busy thread does not turn answers into time-outs.
            const int64_t now = m_transport.Clock();
            while (TakeArrived(0) > 0) {
            }
            ExpireDue(now);
            if (m_finished == m_targets.size())
                break;
            QueueRetries(now);
            SendDue(now);
            TakeArrived(WaitMs(m_transport.Clock()));
        }
        m_counts.rate = m_pacer.Rate();
        const auto msSince = [startedNs](int64_t ns) { return static_cast<int>((ns - startedNs) / kNsPerMs); };
        RememberScanRate(m_game, m_pacer.Rate(), m_pacer.Lowered(), m_settings.rate);
        LogMessage(LOG_OPERATION,
                   "In-flight scan %s: %d sent, %d answered (%d recovered), %d without answer, "
                   "%d unmatched, %d dropped, %d gone, %d per second, next try after %d ms; "
                   "first pass sent by %d ms, last request by %d ms, done at %d ms",
                   m_counts.stopped ? "stopped" : "done", m_counts.sent, m_counts.answered,
                   m_counts.recovered, m_counts.failed, m_counts.unmatched, m_counts.dropped,
                   m_counts.gone, m_counts.rate, static_cast<int>(m_retryDelay.Current() / kNsPerMs),
                   msSince(m_firstPassSentNs), msSince(m_lastSentNs), msSince(m_transport.Clock()));
        return m_counts;
    }

private:
    bool FirstTriesWaiting() const
    {
        return m_next < m_targets.size() && m_outstanding < m_settings.inFlight;
    }

    int WaitMs(int64_t now) const
    {
        int64_t waitNs = kStopCheckMs * kNsPerMs;
        if (!m_deadlines.empty())
            waitNs = std::min(waitNs, m_deadlines.front().atNs - now);
        if (!m_watches.empty())
            waitNs = std::min(waitNs, m_watches.front().sentNs + m_retryDelay.Current() - now);
        if (FirstTriesWaiting() || !m_retries.empty()) {
            const int64_t paced = m_pacer.WaitFor(!FirstTriesWaiting());
            waitNs = std::min(waitNs, std::max(paced, m_sendBlockedUntilNs - now));
        }
        if (waitNs <= 0)
            return 0;
        return static_cast<int>((waitNs + kNsPerMs - 1) / kNsPerMs);
    }

    int TakeArrived(int waitMs)
    {
        const int got = m_transport.Receive(m_replies.data(), kBatch, waitMs);
        for (int i = 0; i < got; ++i)
            Take(m_replies[static_cast<size_t>(i)]);
        return got;
    }

    // A server's time-out runs from its first send, whatever tries followed:
    // a dead server costs one time-out.
    void ExpireDue(int64_t now)
    {
        while (!m_deadlines.empty() && m_deadlines.front().atNs <= now) {
            const Deadline due = m_deadlines.front();
            m_deadlines.pop_front();
            if (m_targets[due.target].state != TargetState::Done)
                Finish(due.target, nullptr, 0);
        }
    }

    // Tries unanswered for longer than the retry delay get their next try
    // queued, if an answer to it could still come within the time-out.
    void QueueRetries(int64_t now)
    {
        const int64_t delay = m_retryDelay.Current();
        while (!m_watches.empty() && m_watches.front().sentNs + delay <= now) {
            const TryWatch watch = m_watches.front();
            m_watches.pop_front();
            Target& target = m_targets[watch.target];
            if (target.state != TargetState::Outstanding || target.tries != watch.tries)
                continue; // answered or finished meanwhile
            if (target.sentNs[0] + m_timeoutNs - now < delay / 2)
                continue;
            target.state = TargetState::RetryQueued;
            m_retries.push_back(watch.target);
        }
    }

    void SendDue(int64_t now)
    {
        if (now < m_sendBlockedUntilNs)
            return;
        std::array<SCAN_ENDPOINT, kBatch> to;
        std::array<uint32_t, kBatch> which;
        while (FirstTriesWaiting() || !m_retries.empty()) {
            int tokens = m_pacer.Available(now);
            int retryTokens = m_pacer.RetriesAvailable(now);
            const int firstRoom = m_settings.inFlight - m_outstanding;
            int count = 0;
            int retryCount = 0; // second tries lead the batch: their time-out is running
            while (count < kBatch && retryTokens > 0 && !m_retries.empty()) {
                const uint32_t index = m_retries.front();
                m_retries.pop_front();
                if (m_targets[index].state != TargetState::RetryQueued)
                    continue; // answered meanwhile
                which[static_cast<size_t>(count++)] = index;
                ++retryCount;
                --retryTokens;
                --tokens;
            }
            for (size_t next = m_next;
                 count < kBatch && next < m_targets.size() && tokens > 0 && count - retryCount < firstRoom;
                 ++next) {
                which[static_cast<size_t>(count++)] = static_cast<uint32_t>(next);
                --tokens;
            }
            if (count == 0)
                return;
            for (int i = 0; i < count; ++i)
                to[static_cast<size_t>(i)] = m_targets[which[static_cast<size_t>(i)]].endpoint;

            int64_t sentNs = now;
            const int sent = m_transport.Send(m_protocol.request, to.data(), count, sentNs);
            if (sent < 0 && IsTransientSendError(-sent)) {
                // Not the server's fault: the same requests go out a little later.
                GiveBackRetries(which.data(), 0, retryCount);
                m_sendBlockedUntilNs = now + kSendBackoffNs;
                return;
            }
            if (sent < 0) {
                // This destination cannot be sent to at all, as a failed send() in a worker.
                GiveBackRetries(which.data(), 1, retryCount);
                if (retryCount == 0)
                    ++m_next;
                Finish(which[0], nullptr, 0);
                continue;
            }
            for (int i = 0; i < sent; ++i)
                NoteSent(which[static_cast<size_t>(i)], sentNs);
            m_pacer.Take(sent, std::min(sent, retryCount));
            GiveBackRetries(which.data(), sent, retryCount);
            ShowScanText("Scanning server " + std::to_string(m_next) + " of " +
                         std::to_string(m_targets.size()));
            if (sent < count) {
                m_sendBlockedUntilNs = now + kSendBackoffNs;
                return;
            }
        }
    }

    void NoteSent(uint32_t index, int64_t sentNs)
    {
        Target& target = m_targets[index];
        if (target.tries == 0) {
            ++m_next;
            ++m_outstanding;
            m_deadlines.push_back({index, sentNs + m_timeoutNs});
            if (m_next == m_targets.size())
                m_firstPassSentNs = sentNs;
        }
        target.state = TargetState::Outstanding;
        target.sentNs[target.tries++] = sentNs;
        if (target.tries <= m_settings.retries && !target.knownDown)
            m_watches.push_back({index, sentNs, target.tries});
        ++m_counts.sent;
        m_lastSentNs = sentNs;
    }

    // Puts the second tries which[from..retryCount) that did not go out back
    // at the front of their queue, in their order.
    void GiveBackRetries(const uint32_t* which, int from, int retryCount)
    {
        for (int i = retryCount - 1; i >= from; --i)
            m_retries.push_front(which[i]);
    }

    void Take(const SCAN_REPLY& reply)
    {
        auto it = m_byEndpoint.find(KeyOf(reply.from));
        if (it == m_byEndpoint.end()) {
            ++m_counts.unmatched;
            NoteStray(reply.arrivalNs);
            return;
        }
        Target& target = m_targets[it->second];
        // A reply per try sent is ours to expect; any more nobody asked for.
        if (target.replies < target.tries)
            ++target.replies;
        else
            NoteStray(reply.arrivalNs);
        // The kernel's arrival time decides whether a reply came in time and
        // which try it answers, not when this thread got round to it.
        const bool waiting = target.state == TargetState::Outstanding ||
                             target.state == TargetState::RetryQueued;
        const int64_t firstNs = target.sentNs[0];
        if (!waiting || reply.arrivalNs < firstNs || reply.arrivalNs - firstNs > m_timeoutNs) {
            ++m_counts.dropped; // a second reply, or one after its time-out
            return;
        }
        int answers = target.tries - 1; // the latest try sent before it arrived
        while (answers > 0 && target.sentNs[static_cast<size_t>(answers)] > reply.arrivalNs)
            --answers;
        const int64_t roundTripNs = reply.arrivalNs - target.sentNs[static_cast<size_t>(answers)];
        const int32_t pingMs = static_cast<int32_t>((roundTripNs + kNsPerMs / 2) / kNsPerMs);
        const bool recovered = answers > 0;
        m_retryDelay.Note(roundTripNs);
        if (!Finish(it->second, &reply, pingMs))
            return;
        ++m_counts.answered;
        m_counts.recovered += recovered ? 1 : 0;
        if (m_pacer.NoteAnswer(recovered, reply.arrivalNs))
            LogMessage(LOG_OPERATION,
                       "Replies are being lost (%d of %d answers came on a later try): "
                       "%d requests per second from now on",
                       m_counts.recovered, m_counts.answered, m_pacer.Rate());
    }

    void NoteStray(int64_t arrivalNs)
    {
        if (m_pacer.NoteStray(arrivalNs))
            LogMessage(LOG_OPERATION,
                       "Replies are drowned in datagrams nobody asked for (%d unmatched, %d dropped): "
                       "%d requests per second from now on",
                       m_counts.unmatched, m_counts.dropped, m_pacer.Rate());
    }

    // False when the record is gone from the collection (nothing is written then).
    bool Finish(uint32_t index, const SCAN_REPLY* reply, int32_t pingMs)
    {
        Target& target = m_targets[index];
        if (target.state == TargetState::Outstanding || target.state == TargetState::RetryQueued)
            --m_outstanding;
        target.state = TargetState::Done;
        ++m_finished;

        SERVER_INFO record;
        std::memset(&record, 0, sizeof(record));
        {
            SERVER_COLLECTION& servers = GameServers(m_game);
            std::lock_guard<std::mutex> lock(servers.lock);
            if (!servers.CopyOutLocked(target.nIndex, record) || record.dwIP != target.recordIp ||
                record.nPort != target.recordPort) {
                ++m_counts.gone;
                return false;
            }
        }
        if (m_protocol.begin)
            m_protocol.begin(record);
        if (reply && m_protocol.applyReply) {
            m_protocol.applyReply(record, reply->bytes, reply->length, pingMs);
        } else {
            CountFailure(record);
            ++m_counts.failed;
        }
        ApplyScannedServer(m_game, record, true, m_targets.size());
        return true;
    }

    const int m_game;
    const SCAN_SETTINGS m_settings;
    const SCAN_PROTOCOL& m_protocol;
    ScanTransport& m_transport;
    const int64_t m_timeoutNs;
    ScanPacer m_pacer;
    RetryDelay m_retryDelay;

    std::vector<Target> m_targets;
    std::unordered_map<uint64_t, uint32_t> m_byEndpoint;
    std::array<SCAN_REPLY, kBatch> m_replies;
    size_t m_next = 0; // first target not yet asked
    std::deque<uint32_t> m_retries;
    std::deque<Deadline> m_deadlines; // in send order: every server has the same time-out
    std::deque<TryWatch> m_watches;   // in send order: every try waits the same retry delay
    int m_outstanding = 0;            // asked and not finished
    size_t m_finished = 0;
    int64_t m_sendBlockedUntilNs = 0;
    int64_t m_firstPassSentNs = 0; // when the last first try went out
    int64_t m_lastSentNs = 0;
    SCAN_COUNTS m_counts;
};

} // namespace

SCAN_COUNTS RunInFlightScan(int game, const ServerPredicate& predicate, const SCAN_SETTINGS& settings,
                            const SCAN_PROTOCOL& protocol, ScanTransport& transport)
{
    SCAN_SETTINGS bounded = settings;
    bounded.inFlight = std::max(1, settings.inFlight);
    bounded.retries = std::clamp(settings.retries, 0, kMaxTries - 1);
    InFlightRun run(game, bounded, protocol, transport);
    run.Load(predicate);
    return run.Run();
}
