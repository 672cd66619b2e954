/* Preloaded into sv1host by the headless tests: every attempt to connect to
   an X display (a socket under /tmp/.X11-unix, abstract or in the file
   system, or TCP ports 6000 to 6063) is written to the file named by
   SV1_DISPLAY_CONNECT_LOG and refused, whether a server is there or not.
   Other connections pass. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

static void record(const char* what) {
    const char* path = getenv("SV1_DISPLAY_CONNECT_LOG");
    if (path == NULL)
        return;
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    ssize_t written = write(fd, what, strlen(what));
    (void) written;
    close(fd);
}

static int displayPort(int port) { return port >= 6000 && port < 6064; }

int connect(int fd, const struct sockaddr* address, socklen_t length) {
    static int (*real)(int, const struct sockaddr*, socklen_t) = NULL;
    if (real == NULL)
        real = (int (*)(int, const struct sockaddr*, socklen_t)) dlsym(RTLD_NEXT, "connect");

    char line[160] = "";
    if (address != NULL && address->sa_family == AF_UNIX && length > sizeof(sa_family_t)) {
        const struct sockaddr_un* un = (const struct sockaddr_un*) address;
        const size_t size = length - sizeof(sa_family_t);
        char path[sizeof un->sun_path + 1];
        memcpy(path, un->sun_path, size < sizeof un->sun_path ? size : sizeof un->sun_path);
        path[size < sizeof un->sun_path ? size : sizeof un->sun_path] = 0;
        /* An abstract socket's name follows a zero byte. */
        const char* name = path[0] == 0 ? path + 1 : path;
        if (strstr(name, ".X11-unix") != NULL)
            snprintf(line, sizeof line, "unix %s\n", name);
    } else if (address != NULL && address->sa_family == AF_INET && length >= sizeof(struct sockaddr_in)) {
        const int port = ntohs(((const struct sockaddr_in*) address)->sin_port);
        if (displayPort(port))
            snprintf(line, sizeof line, "tcp %d\n", port);
    } else if (address != NULL && address->sa_family == AF_INET6 && length >= sizeof(struct sockaddr_in6)) {
        const int port = ntohs(((const struct sockaddr_in6*) address)->sin6_port);
        if (displayPort(port))
            snprintf(line, sizeof line, "tcp6 %d\n", port);
    }
    if (line[0] != 0) {
        record(line);
        errno = ECONNREFUSED;
        return -1;
    }
    return real(fd, address, length);
}
