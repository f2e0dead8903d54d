/*
 * Serves HTTP on a loopback port from one background thread that accepts connections and answers
 * them one at a time: it reads the request head, records its line, waits while held, sends the
 * answer built from the registered resource, streams an endless body, then shuts down writing.
 * Resources, recorded lines and the held and stopping flags are shared with the test's thread
 * under `lock_`. `released_` wakes a held answer on Release or destruction, and a byte on the stop
 * pipe wakes the accept poll.
 */
#include "tests/support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

namespace {

// A client that sends no full head within this time is answered for what it did send; an empty
// request line yields an empty path.
constexpr int kReadTimeoutMs = 10000;
// How often a stalled stream rechecks `stopping_`, which bounds how long the destructor waits on
// it.
constexpr int kStreamPollMs = 100;
constexpr std::size_t kStreamBlockBytes = 64 * 1024;

// Reads up to the blank line that ends the head; anything after it is ignored. Stops early on
// timeout, error or close.
std::string ReadRequestHead(int client) {
    std::string request;
    char buffer[1024];
    while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd readable{client, POLLIN, 0};
        if (poll(&readable, 1, kReadTimeoutMs) <= 0) {
            break;
        }
        const ssize_t n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) {
            break;
        }
        request.append(buffer, static_cast<std::size_t>(n));
    }
    return request;
}

std::string RequestLine(const std::string& request) {
    return request.substr(0, request.find("\r\n"));
}

// The path of "GET /path?query HTTP/1.x" or "GET http://host:port/path?query HTTP/1.x".
std::string RequestedPath(const std::string& line) {
    const std::size_t start = line.find(' ');
    const std::size_t end = line.find(' ', start + 1);
    if (start == std::string::npos || end == std::string::npos) {
        return {};
    }
    std::string target = line.substr(start + 1, end - start - 1);
    if (const std::size_t scheme = target.find("://"); scheme != std::string::npos) {
        const std::size_t path = target.find('/', scheme + 3);
        target = path == std::string::npos ? "/" : target.substr(path);
    }
    return target.substr(0, target.find('?'));
}

void SendAll(int client, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL keeps a client that has closed from raising SIGPIPE; a failed send ends the
        // answer silently.
        const ssize_t n = send(client, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        sent += static_cast<std::size_t>(n);
    }
}

} // namespace

LocalHttpServer::LocalHttpServer() {
    // The address's port is left 0, so the kernel picks a free port, which getsockname reads back.
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 || pipe(stopPipe_) != 0) {
        throw std::runtime_error("cannot start the local HTTP server");
    }
    port_ = ntohs(address.sin_port);
    // Started last, so the thread sees every field already set.
    thread_ = std::thread([this] { Run(); });
}

// `stopping_` plus the notify frees an answer stuck in WaitWhileHeld or a stream; the pipe byte
// wakes Run's poll. The join comes before closing the descriptors the thread still uses.
LocalHttpServer::~LocalHttpServer() {
    {
        const std::scoped_lock guard(lock_);
        stopping_ = true;
    }
    released_.notify_all();
    const char stop = 's';
    (void)!write(stopPipe_[1], &stop, 1);
    thread_.join();
    close(stopPipe_[0]);
    close(stopPipe_[1]);
    close(listener_);
}

void LocalHttpServer::Serve(const std::string& path, const std::string& body, bool chunked) {
    const std::scoped_lock guard(lock_);
    // Replaces any earlier resource at the path, its request count back to 0.
    resources_[path] = Resource{body, chunked, 0, false};
}

void LocalHttpServer::ServeEndless(const std::string& path) {
    const std::scoped_lock guard(lock_);
    // An XML document that is opened but never closed; StreamUntilClosed then pads it with spaces.
    resources_[path] = Resource{"<?xml version=\"1.0\"?>\n<root>", false, 0, true};
}

std::string LocalHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

int LocalHttpServer::RequestCount(const std::string& path) const {
    const std::scoped_lock guard(lock_);
    const auto found = resources_.find(path);
    return found == resources_.end() ? 0 : found->second.requests;
}

std::vector<std::string> LocalHttpServer::RequestLines() const {
    const std::scoped_lock guard(lock_);
    return requestLines_;
}

void LocalHttpServer::Hold() {
    const std::scoped_lock guard(lock_);
    held_ = true;
}

void LocalHttpServer::Release() {
    {
        const std::scoped_lock guard(lock_);
        held_ = false;
    }
    released_.notify_all();
}

void LocalHttpServer::WaitWhileHeld() {
    std::unique_lock guard(lock_);
    // Woken by Release or by the destructor.
    released_.wait(guard, [this] { return !held_ || stopping_; });
}

void LocalHttpServer::Run() {
    for (;;) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        // A stop byte ends the loop even when a connection is also pending.
        if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) != 0) {
            return;
        }
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
            // Runs on this thread, so a held or endless answer delays every later connection.
            Answer(client);
            close(client);
        }
    }
}

void LocalHttpServer::Answer(int client) {
    const std::string line = RequestLine(ReadRequestHead(client));
    {
        const std::scoped_lock guard(lock_);
        // Recorded before the hold, so a test can see a request arrive while its answer is held
        // back.
        requestLines_.push_back(line);
    }
    WaitWhileHeld();
    bool endless = false;
    SendAll(client, ResponseFor(RequestedPath(line), endless));
    if (endless) {
        StreamUntilClosed(client);
    }
    // Half-closing tells the client the body is complete; Run then closes the socket.
    shutdown(client, SHUT_WR);
}

void LocalHttpServer::StreamUntilClosed(int client) {
    const std::string block(kStreamBlockBytes, ' ');
    for (;;) {
        {
            const std::scoped_lock guard(lock_);
            if (stopping_) {
                return;
            }
        }
        // A client that stops reading must not keep the server from stopping.
        pollfd writable{client, POLLOUT, 0};
        // The timeout lets the loop recheck `stopping_` every 100 ms even while the client reads
        // nothing.
        const int ready = poll(&writable, 1, kStreamPollMs);
        if (ready < 0 || (ready > 0 && (writable.revents & (POLLERR | POLLHUP)) != 0)) {
            return;
        }
        // A non-blocking send may take part of the block or none; EAGAIN means the socket buffer
        // is full, so the loop polls again.
        if (ready > 0 && send(client, block.data(), block.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
            errno != EAGAIN) {
            return;
        }
    }
}

std::string LocalHttpServer::ResponseFor(const std::string& path, bool& endless) {
    const std::scoped_lock guard(lock_);
    const auto found = resources_.find(path);
    if (found == resources_.end()) {
        return "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found";
    }
    Resource& resource = found->second;
    // Only registered paths are counted; a 404 leaves every count unchanged.
    ++resource.requests;
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\n";
    endless = resource.endless;
    if (endless) {
        // No length and no chunking, so the body ends only when the connection closes.
        return head + "\r\n" + resource.body;
    }
    if (!resource.chunked) {
        return head + "Content-Length: " + std::to_string(resource.body.size()) + "\r\n\r\n" + resource.body;
    }
    char size[32];
    // The chunk size is hexadecimal: a 26-byte body is announced as "1a".
    snprintf(size, sizeof size, "%zx", resource.body.size());
    return head + "Transfer-Encoding: chunked\r\n\r\n" + size + "\r\n" + resource.body + "\r\n0\r\n\r\n";
}

int ClosedPort() {
    // Binds to port 0 to be given a free port, then closes it, so nothing listens there.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("cannot find a free port");
    }
    close(fd);
    return ntohs(address.sin_port);
}

} // namespace testing_support
