/* Loaded into a process with LD_PRELOAD: every connect() to an IPv4 or IPv6 address is appended to the file that
 * QIRO_CONNECT_LOG names, one "address port" line each, before the call goes on. The destinations test reads it. */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

int connect(int fd, const struct sockaddr* address, socklen_t length) {
    static int (*next)(int, const struct sockaddr*, socklen_t);
    if (!next) {
        next = (int (*)(int, const struct sockaddr*, socklen_t))dlsym(RTLD_NEXT, "connect");
    }
    const char* path = getenv("QIRO_CONNECT_LOG");
    if (path && address && (address->sa_family == AF_INET || address->sa_family == AF_INET6)) {
        char host[INET6_ADDRSTRLEN] = "?";
        unsigned port = 0;
        if (address->sa_family == AF_INET) {
            const struct sockaddr_in* in = (const struct sockaddr_in*)address;
            inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
            port = ntohs(in->sin_port);
        } else {
            const struct sockaddr_in6* in = (const struct sockaddr_in6*)address;
            inet_ntop(AF_INET6, &in->sin6_addr, host, sizeof host);
            port = ntohs(in->sin6_port);
        }
        char line[INET6_ADDRSTRLEN + 16];
        const int size = snprintf(line, sizeof line, "%s %u\n", host, port);
        const int log = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (log >= 0) {
            if (write(log, line, (size_t)size) < 0) {
                /* nothing to do: the test then misses a line and says so */
            }
            close(log);
        }
    }
    return next(fd, address, length);
}
