// Network reads: refused and silent servers end with an error within the time-out; other URLs are refused.
#include "platform/net.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {

// A listening socket on a free local port that never answers; the kernel still completes the connection.
struct SilentServer {
    int fd = -1;
    int port = 0;
    SilentServer() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd, 4);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    ~SilentServer() { ::close(fd); }
};

TEST(NetReadURL, OnlyNetworkURLsAreRead) {
    std::vector<uint8_t> data;
    NetError error;
    for (const char* bad : {"", "file:///etc/passwd", "ftp://", "not a url", "ftp://host/a b"})
        EXPECT_EQ(NetReadURL(bad, data, 1, error), -1) << bad;
    EXPECT_TRUE(data.empty());
}

TEST(NetReadURL, ASilentServerTimesOut) {
    SilentServer server;
    std::vector<uint8_t> data;
    NetError error;
    auto start = std::chrono::steady_clock::now();
    int32_t code = NetReadURL("ftp://127.0.0.1:" + std::to_string(server.port) + "/build.txt", data, 1, error);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GT(code, 0);
    EXPECT_FALSE(error.description.empty());
    EXPECT_TRUE(data.empty());
    EXPECT_GE(seconds, 0.9);
    EXPECT_LT(seconds, 3.0);
}

TEST(NetReadURL, ARefusedConnectionIsAnError) {
    int port;
    {
        SilentServer closed; // take a free port, then close it again
        port = closed.port;
    }
    std::vector<uint8_t> data;
    NetError error;
    EXPECT_GT(NetReadURL("ftp://127.0.0.1:" + std::to_string(port) + "/x", data, 2, error), 0);
    EXPECT_FALSE(error.description.empty());
}

} // namespace
