#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// A small HTTP server on 127.0.0.1 for tests of downloads, so nothing leaves the machine. It
// answers each request for a registered path (the query ignored) with its body (200, or in one
// chunk of the chunked transfer coding, which states no size), anything else with 404, and closes
// every connection after its answer. An endless resource is a document whose body never ends:
// it streams until the client closes the connection. A request in absolute form ("GET http://host:port/path")
// is answered for its path, so the server also stands in for a proxy. It records every request
// line, and while held it keeps the next answer back until released.
class LocalHttpServer {
public:
    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    void Serve(const std::string& path, const std::string& body, bool chunked = false);
    void ServeEndless(const std::string& path);
    std::string Url(const std::string& path) const;
    int Port() const { return port_; }
    int RequestCount(const std::string& path) const;
    std::vector<std::string> RequestLines() const;

    void Hold();
    void Release();

private:
    struct Resource {
        std::string body;
        bool chunked = false;
        int requests = 0;
        bool endless = false;
    };

    void Run();
    void Answer(int client);
    // The answer's head and body, and whether the body goes on without end after them.
    std::string ResponseFor(const std::string& path, bool& endless);
    void StreamUntilClosed(int client);
    void WaitWhileHeld();

    int listener_ = -1;
    int stopPipe_[2] = {-1, -1};
    int port_ = 0;
    mutable std::mutex lock_;
    std::condition_variable released_;
    bool held_ = false;
    bool stopping_ = false;
    std::map<std::string, Resource> resources_;
    std::vector<std::string> requestLines_;
    std::thread thread_;
};

// A port on 127.0.0.1 where nothing listens.
int ClosedPort();

} // namespace testing_support
