#pragma once

#include <string>
#include <vector>

namespace fulmora::testing {

// A pseudo-terminal for serial tests: the port under test opens path(), the test plays the other
// end on the master side with exact bytes. A second descriptor on the port's side keeps the line
// up between the port's opens, and shows how much the port has not read yet.
class cPtyPair {
public:
    cPtyPair();
    ~cPtyPair();
    cPtyPair(const cPtyPair&) = delete;
    cPtyPair& operator=(const cPtyPair&) = delete;

    const std::string& path() const { return slavePath; }
    void send(const std::vector<unsigned char>& bytes);
    // Hands the bytes over one at a time, each only once the port has taken the one before.
    // False when the port stopped taking them within the deadline.
    bool sendOneByOne(const std::vector<unsigned char>& bytes, int timeoutMs = 5000);
    // Exactly `count` bytes as the port wrote them, or fewer when the deadline passed first.
    std::vector<unsigned char> receive(std::size_t count, int timeoutMs = 5000);
    // Bytes that reached the port's side and were not read yet.
    int unread() const;
    // The other end goes away: the port's side sees a hang-up.
    void hangUp();

private:
    int master = -1;
    int holder = -1;
    std::string slavePath;
};

}  // namespace fulmora::testing
