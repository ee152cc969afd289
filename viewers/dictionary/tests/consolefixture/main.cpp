// Steps, one per argument:
//   out:TEXT / err:TEXT  write TEXT (escapes \n \r \0 \xHH) to standard output / error
//   big:N                write N lines of 99 characters and a line feed
//   wait:FILE            wait until FILE exists (at most 20 s)
//   sleep:MS             sleep
//   read                 read standard input to its end, then write "input N\n"
//   exit:N               exit with N
//   kill                 end by SIGKILL
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

std::string unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        if (c == 'n') out += '\n';
        else if (c == 'r') out += '\r';
        else if (c == '0') out += '\0';
        else if (c == 'x' && i + 2 < text.size()) {
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else out += c;
    }
    return out;
}

void write(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) std::exit(90);
        done += size_t(n);
    }
}

} // namespace

int main(int argc, char** argv) {
    for (int a = 1; a < argc; ++a) {
        const std::string step = argv[a];
        const size_t colon = step.find(':');
        const std::string verb = step.substr(0, colon);
        const std::string arg = colon == std::string::npos ? std::string() : step.substr(colon + 1);
        if (verb == "out") write(1, unescape(arg));
        else if (verb == "err") write(2, unescape(arg));
        else if (verb == "big") {
            const std::string line = std::string(99, 'x') + '\n';
            for (int i = 0, n = std::stoi(arg); i < n; ++i) write(1, line);
        } else if (verb == "wait") {
            struct stat st;
            for (int i = 0; i < 2000 && ::stat(arg.c_str(), &st) != 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } else if (verb == "sleep") std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(arg)));
        else if (verb == "read") {
            char buffer[4096];
            long total = 0;
            ssize_t n;
            while ((n = ::read(0, buffer, sizeof buffer)) > 0) total += n;
            write(1, "input " + std::to_string(total) + "\n");
        } else if (verb == "exit") return std::stoi(arg);
        else if (verb == "kill") ::kill(::getpid(), SIGKILL);
        else return 99;
    }
    return 0;
}
