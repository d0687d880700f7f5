// Messages between processes: one Unix-domain connection per message to the
// receiver named in the window's entry. A post is written and closed; a send
// waits on the same connection for the window's answer.
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>

#include "standin/machine.h"
#include "window_p.h"

namespace standin {

namespace {

// The receiver reads a full header before comparing this word, and it drops any connection whose
// first word differs. On the sending side, a reply whose first word is not kReplyMagic is treated
// like a closed connection.
constexpr uint32_t kRequestMagic = 0x4D574E48;  // "HNWM"
constexpr uint32_t kReplyMagic = 0x524E5748;    // "HWNR"
// WM_COPYDATA has no size limit on Windows; here a receiver refuses more than
// this, so that one message cannot exhaust its memory.
constexpr uint32_t kMaxCopyData = 16u << 20;
// How long a receiver waits for the rest of a message once a sender connected.
constexpr int kRequestReadSeconds = 2;
// How long a post may take to hand over.
constexpr int kPostWriteSeconds = 2;

// The bytes of one message on the wire, in host order (both ends are this
// machine). The copied data follows.
struct WireRequest {
    uint32_t magic;
    // The receiver looks this value up with FindLocalWindow only after the whole message, copied
    // data included, has arrived.
    uint32_t hwnd;
    uint32_t message;
    uint32_t sent;   // 1: send, 0: post
    uint32_t flags;  // SMTO_* of a send
    // The receiver rejects a request that declares data bytes while this is 0.
    uint32_t hasCopyData;
    uint64_t wParam;
    int64_t lParam;
    uint64_t copyDataTag;
    // This is the number of data bytes after the header. Both ends refuse more than kMaxCopyData:
    // the sender before it connects, the receiver before it allocates.
    uint32_t dataSize;
    // Both ends value-initialise the request, so this goes out as zero.
    uint32_t reserved;
};

// A receiver writes one of these statuses into WireReply. DeliverToEntry maps ANSWERED to
// DELIVERED, HUNG to TIMED_OUT and every other value to INVALID_WINDOW.
enum ReplyStatus : uint32_t {
    REPLY_ANSWERED = 0,
    REPLY_INVALID_WINDOW = 1,
    REPLY_HUNG = 2,
};

struct WireReply {
    uint32_t magic;
    uint32_t status;
    // LRESULT travels as a fixed 64-bit value, so both ends agree on its width.
    int64_t result;
};

// Loops because a stream send may accept fewer bytes than asked. MSG_NOSIGNAL turns a closed peer
// into EPIPE instead of a SIGPIPE, and DeliverToEntry reports EPIPE as an invalid window. A size
// of 0 returns true without calling send.
bool SendAll(int fd, const void* data, size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// False on end of stream, time-out (SO_RCVTIMEO) or error; errno tells which.
bool ReceiveAll(int fd, void* data, size_t size) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = ::recv(fd, bytes, size, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // errno is cleared so that a caller can tell a clean end of stream from a time-out, which
        // leaves EAGAIN or EWOULDBLOCK.
        if (got == 0) {
            errno = 0;
            return false;
        }
        if (got < 0) {
            return false;
        }
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

// A zero timeval would disable the time-out, so anything under 1 ms is raised to 1 ms. For
// example, 2500 ms becomes tv_sec 2 and tv_usec 500000.
void SetTimeout(int fd, int option, std::chrono::milliseconds timeout) {
    if (timeout.count() < 1) {
        timeout = std::chrono::milliseconds(1);
    }
    timeval value{};
    value.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    value.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    ::setsockopt(fd, SOL_SOCKET, option, &value, sizeof(value));
}

// The address is zeroed first. A path is refused when it is empty or when it leaves no room for
// its terminator, so copying size()+1 bytes always stays inside sun_path.
bool FillAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof(address.sun_path)) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// One accepted connection of a send; the answer is written at most once and
// the connection closes when the last reference goes.
class PendingSend {
public:
    // The object takes ownership of fd, and the destructor closes it.
    explicit PendingSend(int fd) : fd_(fd) {}
    ~PendingSend() { ::close(fd_); }
    PendingSend(const PendingSend&) = delete;
    PendingSend& operator=(const PendingSend&) = delete;

    void answer(ReplyStatus status, LRESULT result) {
        // exchange lets exactly one caller write. Later calls do nothing, including a reply
        // callback that runs after an error answer was already written.
        if (answered_.exchange(true)) {
            return;
        }
        const WireReply reply{kReplyMagic, status, static_cast<int64_t>(result)};
        // A sender that gave up has closed its end; that is no error here.
        SendAll(fd_, &reply, sizeof(reply));
    }

private:
    int fd_;
    std::atomic<bool> answered_{false};
};

// The name joins the pid with 32 random bits as 8 hex digits, e.g. "1234-0000abcd.sock". The
// generator is seeded once, and the mutex serialises its use across threads.
std::string NewSocketName() {
    static std::mutex mutex;
    static std::mt19937 generator{std::random_device{}()};
    std::lock_guard<std::mutex> lock(mutex);
    char name[48];
    std::snprintf(name, sizeof(name), "%ld-%08x.sock", static_cast<long>(::getpid()),
                  static_cast<unsigned>(generator()));
    return name;
}

}  // namespace

// Every failure returns before the thread starts, so isListening() then reports false.
// SharedReceiver then discards the object.
Receiver::Receiver(const std::filesystem::path& folder) {
    socketPath_ = (folder / NewSocketName()).string();
    sockaddr_un address{};
    if (!FillAddress(socketPath_, address)) {
        std::fprintf(stderr, "standin: socket path too long for a window receiver: %s\n",
                     socketPath_.c_str());
        return;
    }
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0 ||
        ::bind(listenFd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listenFd_, 64) != 0) {
        std::fprintf(stderr, "standin: cannot open window receiver %s: %s\n", socketPath_.c_str(),
                     std::strerror(errno));
        if (listenFd_ >= 0) {
            ::close(listenFd_);
            listenFd_ = -1;
        }
        return;
    }
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC);
    if (wakeFd_ < 0) {
        std::fprintf(stderr, "standin: cannot create eventfd: %s\n", std::strerror(errno));
        ::close(listenFd_);
        listenFd_ = -1;
        ::unlink(socketPath_.c_str());
        return;
    }
    // The thread starts last, once both descriptors are valid, because run polls both of them.
    thread_ = std::thread([this] { run(); });
}

Receiver::~Receiver() {
    if (thread_.joinable()) {
        const uint64_t one = 1;
        // This write wakes the poll in run so that the thread returns. The join comes before any
        // close, so the thread never polls a closed descriptor.
        ssize_t written = ::write(wakeFd_, &one, sizeof(one));
        (void)written;
        thread_.join();
    }
    // Unlinking the socket file makes later connects fail with ENOENT, which senders report as an
    // invalid window.
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        ::unlink(socketPath_.c_str());
    }
    if (wakeFd_ >= 0) {
        ::close(wakeFd_);
    }
}

bool Receiver::isListening() const { return thread_.joinable(); }

// Connections are handled one at a time on this thread. A sender that stalls can delay the next
// one by up to kRequestReadSeconds for each read.
void Receiver::run() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        // A wake on the eventfd, or a poll error other than EINTR, ends the thread.
        if (ready < 0 || (fds[1].revents & POLLIN)) {
            return;
        }
        // Other events on the listening socket, such as POLLERR, just poll again.
        if (!(fds[0].revents & POLLIN)) {
            continue;
        }
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            handleConnection(fd);
        }
    }
}

void Receiver::handleConnection(int fd) {
    // Only processes of the same user may talk to our windows.
    ucred peer{};
    socklen_t peerSize = sizeof(peer);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) != 0 ||
        peer.uid != ::getuid()) {
        ::close(fd);
        return;
    }
    // The time-out is set before any read, so a sender that connects and then stops cannot block
    // run indefinitely.
    SetTimeout(fd, SO_RCVTIMEO, std::chrono::seconds(kRequestReadSeconds));
    WireRequest request{};
    if (!ReceiveAll(fd, &request, sizeof(request)) || request.magic != kRequestMagic ||
        request.dataSize > kMaxCopyData || (request.dataSize > 0 && !request.hasCopyData)) {
        ::close(fd);
        return;
    }
    ReceivedMessage message;
    message.sent = request.sent != 0;
    message.message = request.message;
    message.wParam = request.wParam;
    message.lParam = request.lParam;
    message.hasCopyData = request.hasCopyData != 0;
    message.copyDataTag = request.copyDataTag;
    message.senderPid = static_cast<uint32_t>(peer.pid);
    message.copyData.resize(request.dataSize);
    if (request.dataSize > 0 && !ReceiveAll(fd, message.copyData.data(), request.dataSize)) {
        ::close(fd);
        return;
    }
    const std::shared_ptr<LocalWindow> window = FindLocalWindow(request.hwnd);
    // A post gets no answer, so its connection closes before delivery. A post to a window that no
    // longer exists is dropped silently.
    if (!message.sent) {
        ::close(fd);
        if (window) {
            window->receive(std::move(message), nullptr);
        }
        return;
    }
    // The callback holds a copy of this pointer, so the connection stays open until the last copy
    // of the callback goes away. A dropped callback that never answered closes the connection,
    // which the sender reads as INVALID_WINDOW.
    auto pending = std::make_shared<PendingSend>(fd);
    if (!window) {
        pending->answer(REPLY_INVALID_WINDOW, 0);
        return;
    }
    // SMTO_ABORTIFHUNG is evaluated on the receiving side, against the window's own hung state.
    if ((request.flags & SMTO_ABORTIFHUNG) && window->isHung()) {
        pending->answer(REPLY_HUNG, 0);
        return;
    }
    window->receive(std::move(message),
                    [pending](LRESULT result) { pending->answer(REPLY_ANSWERED, result); });
}

// The receiver is created lazily under the mutex. When it fails to listen, this returns nullptr
// and leaves shared unset, so the next call tries again.
Receiver* SharedReceiver() {
    static std::mutex mutex;
    // Never destroyed: windows may take messages until the process ends.
    static Receiver* shared = nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    if (!shared) {
        auto* receiver = new Receiver(MachinePath("windows"));
        if (!receiver->isListening()) {
            delete receiver;
            return nullptr;
        }
        shared = receiver;
    }
    return shared;
}

// Each message opens its own connection. timeoutMs counts from entry, so connecting and writing
// use up part of it. result is written only when a send is DELIVERED.
DeliveryStatus DeliverToEntry(const WindowEntry& entry, const ReceivedMessage& message,
                              UINT smtoFlags, UINT timeoutMs, LRESULT& result) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const auto remaining = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    };
    if (message.copyData.size() > kMaxCopyData) {
        return DeliveryStatus::FAILED;
    }
    sockaddr_un address{};
    // An entry whose path cannot form an address cannot be reached, so it is reported as an
    // invalid window.
    if (!FillAddress(entry.socketPath, address)) {
        return DeliveryStatus::INVALID_WINDOW;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return DeliveryStatus::FAILED;
    }
    // Closer closes the socket on every return path below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        // No receiver there any more: the window's process has ended.
        return errno == ECONNREFUSED || errno == ENOENT ? DeliveryStatus::INVALID_WINDOW
                                                        : DeliveryStatus::FAILED;
    }
    WireRequest request{};
    request.magic = kRequestMagic;
    request.hwnd = entry.hwnd;
    request.message = message.message;
    request.sent = message.sent ? 1 : 0;
    request.flags = smtoFlags;
    request.hasCopyData = message.hasCopyData ? 1 : 0;
    request.wParam = message.wParam;
    request.lParam = message.lParam;
    request.copyDataTag = message.copyDataTag;
    request.dataSize = static_cast<uint32_t>(message.copyData.size());
    // A send gets what is left of its deadline for writing, while a post always gets
    // kPostWriteSeconds.
    SetTimeout(fd, SO_SNDTIMEO,
               message.sent ? remaining() : std::chrono::seconds(kPostWriteSeconds));
    if (!SendAll(fd, &request, sizeof(request)) ||
        !SendAll(fd, message.copyData.data(), message.copyData.size())) {
        // EAGAIN here means the send time-out expired. That counts as TIMED_OUT for a send and as
        // FAILED for a post.
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return message.sent ? DeliveryStatus::TIMED_OUT : DeliveryStatus::FAILED;
        }
        return errno == EPIPE || errno == ECONNRESET ? DeliveryStatus::INVALID_WINDOW
                                                     : DeliveryStatus::FAILED;
    }
    // A post reports DELIVERED once its bytes are written, without knowing whether the window
    // still existed.
    if (!message.sent) {
        return DeliveryStatus::DELIVERED;
    }
    for (;;) {
        pollfd wait{fd, POLLIN, 0};
        // The wait is recomputed on each pass and clamped to [0, INT_MAX], so an interrupted poll
        // resumes with less time left, and a deadline already past polls with 0. For example,
        // timeoutMs 500 with 200 ms spent writing waits about 300 ms.
        const auto left = std::clamp<int64_t>(remaining().count(), 0, INT_MAX);
        const int ready = ::poll(&wait, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready == 0) {
            return DeliveryStatus::TIMED_OUT;
        }
        // Readiness, hang-up and poll errors all fall through to the read, which decides the
        // outcome.
        break;
    }
    WireReply reply{};
    // Once the reply starts to arrive, it is read under a fixed time-out rather than the caller's
    // deadline.
    SetTimeout(fd, SO_RCVTIMEO, std::chrono::seconds(kRequestReadSeconds));
    if (!ReceiveAll(fd, &reply, sizeof(reply)) || reply.magic != kReplyMagic) {
        // The receiver closed without an answer: the window went meanwhile.
        return DeliveryStatus::INVALID_WINDOW;
    }
    switch (reply.status) {
        case REPLY_ANSWERED:
            result = static_cast<LRESULT>(reply.result);
            return DeliveryStatus::DELIVERED;
        case REPLY_HUNG:
            return DeliveryStatus::TIMED_OUT;
        default:
            return DeliveryStatus::INVALID_WINDOW;
    }
}

}  // namespace standin
