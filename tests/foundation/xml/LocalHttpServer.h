#pragma once

#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace foundation_test {

// A small HTTP server on 127.0.0.1 for the XML loader's tests, so nothing leaves the machine.
// It answers each request for a registered path with its body (200, or in one chunk of the
// chunked transfer coding, which libxml2's own HTTP client cannot read), anything else with 404,
// and closes every connection after its answer.
class LocalHttpServer {
public:
    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    void Serve(const std::string& path, const std::string& body, bool chunked = false);
    std::string Url(const std::string& path) const;
    int RequestCount(const std::string& path) const;

private:
    struct Resource {
        std::string body;
        bool chunked = false;
        int requests = 0;
    };

    void Run();
    void Answer(int client);
    std::string ResponseFor(const std::string& path);

    int listener_ = -1;
    int stopPipe_[2] = {-1, -1};
    int port_ = 0;
    mutable std::mutex lock_;
    std::map<std::string, Resource> resources_;
    std::thread thread_;
};

} // namespace foundation_test
