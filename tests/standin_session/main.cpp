// A session manager of the tests' own: it takes the desktop session's clients over its local ICE
// socket, registers each, and answers nothing more. It prints the SESSION_MANAGER value of its
// socket on its first line, then "registered" on a line of its own for each client registered.
// The test ends it with SIGKILL, as a session manager crashes.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <vector>

namespace {

// Only a client on this machine, over the local socket, is let in.
Bool localOnly(char* hostName)
{
    // Serves for two kinds of text: the address of a connecting client and the connection strings
    // of the listeners in main(). "local/host:/tmp/.ICE-unix/7" passes, "tcp/host:4000" does not,
    // and a null name is refused.
    return hostName && (std::strncmp(hostName, "local/", 6) == 0 || std::strncmp(hostName, "unix/", 5) == 0);
}

// A client that gives the id of an earlier session keeps it; one that gives none gets a new id.
// The reply carries the id, and only after it is the line for the test printed.
Status registerClient(SmsConn connection, SmPointer, char* previousId)
{
    char* id = previousId ? previousId : SmsGenerateClientID(connection);
    const Status done = SmsRegisterClientReply(connection, id);
    std::printf("registered\n");
    // Into a pipe, stdout is buffered in blocks, so without the flush a test waiting for the line
    // would not get it.
    std::fflush(stdout);
    return done;
}

// These requests are taken and left unanswered. The functions still have to exist, because
// newClient() names each in its mask and the library calls them when such a message comes.
void interactRequest(SmsConn, SmPointer, int) {}
void interactDone(SmsConn, SmPointer, Bool) {}
void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
void saveYourselfPhase2Request(SmsConn, SmPointer) {}
void saveYourselfDone(SmsConn, SmPointer, Bool) {}
// The reasons belong to the callback, which frees them. SmsCleanUp ends the session protocol only;
// the ICE connection beneath it stays with the loop in main().
void closeConnection(SmsConn connection, SmPointer, int count, char** reasons)
{
    SmFreeReasons(count, reasons);
    SmsCleanUp(connection);
}
void setProperties(SmsConn, SmPointer, int count, SmProp** properties)
{
    // The callback owns both the properties and the array that holds them, so each property is
    // freed before the array.
    for (int i = 0; i < count; ++i)
        SmFreeProperty(properties[i]);
    std::free(properties);
}
void deleteProperties(SmsConn, SmPointer, int count, char** names)
{
    for (int i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(names);
}
void getProperties(SmsConn connection, SmPointer)
{
    // An answer with no properties: the client waits for a reply to this request, and nothing it
    // set was kept.
    SmsReturnProperties(connection, 0, nullptr);
}

// Called by the library for a client that starts the session protocol. The mask tells which
// callbacks are filled in, so a bit and its assignment below must be added or removed together. A
// result other than 0 accepts the client.
Status newClient(SmsConn, SmPointer, unsigned long* mask, SmsCallbacks* callbacks, char**)
{
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
            SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
            SmsGetPropertiesProcMask;
    callbacks->register_client.callback = registerClient;
    callbacks->interact_request.callback = interactRequest;
    callbacks->interact_done.callback = interactDone;
    callbacks->save_yourself_request.callback = saveYourselfRequest;
    callbacks->save_yourself_phase2_request.callback = saveYourselfPhase2Request;
    callbacks->save_yourself_done.callback = saveYourselfDone;
    callbacks->close_connection.callback = closeConnection;
    callbacks->set_properties.callback = setProperties;
    callbacks->delete_properties.callback = deleteProperties;
    callbacks->get_properties.callback = getProperties;
    return 1;
}

} // namespace

int main()
{
    char error[256] = {};
    // Registers the session protocol with the ICE library, which has to be done before the first
    // connection is accepted, or its messages would have no handler.
    if (!SmsInitialize("Merrowin tests", "1.0", newClient, nullptr, localOnly, sizeof error, error)) {
        std::fprintf(stderr, "SmsInitialize: %s\n", error);
        return 1;
    }
    int count = 0;
    IceListenObj* listeners = nullptr;
    // Opens a listener for each transport the library supports, which may include ones reached
    // over the network; the loop below picks out the local ones.
    if (!IceListenForConnections(&count, &listeners, sizeof error, error)) {
        std::fprintf(stderr, "IceListenForConnections: %s\n", error);
        return 1;
    }
    std::string address;
    std::vector<pollfd> fds;
    std::vector<IceListenObj> local;
    for (int i = 0; i < count; ++i) {
        IceSetHostBasedAuthProc(listeners[i], localOnly);
        // The string is allocated for the caller, so it is freed on both paths at the end of the
        // round.
        char* text = IceGetListenConnectionString(listeners[i]);
        if (localOnly(text)) {
            // SESSION_MANAGER takes several addresses separated by commas. `local` and `fds` grow
            // together here, so the same index means the same listener in both.
            address += (address.empty() ? "" : ",") + std::string(text);
            local.push_back(listeners[i]);
            fds.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
        }
        std::free(text);
    }
    if (address.empty()) {
        std::fprintf(stderr, "no local ICE socket\n");
        return 1;
    }
    std::printf("%s\n", address.c_str());
    // The address goes out before the first accept, so it stands ahead of any "registered" line,
    // and the flush lets the test start its clients.
    std::fflush(stdout);
    std::vector<IceConn> clients;
    for (;;) {
        // Built anew in each round, since clients join and leave between two calls of poll.
        std::vector<pollfd> all = fds;
        for (IceConn c : clients)
            all.push_back({IceConnectionNumber(c), POLLIN, 0});
        // A failed poll, for instance one broken off by a signal, leaves no events to act on, so
        // the round starts over.
        if (poll(all.data(), all.size(), -1) < 0)
            continue;
        for (size_t i = 0; i < local.size(); ++i)
            if (all[i].revents & POLLIN) {
                IceAcceptStatus status;
                // The connection is not set up yet when it is accepted: its handshake goes on as
                // IceProcessMessages reads what the client sends.
                if (IceConn c = IceAcceptConnection(local[i], &status))
                    clients.push_back(c);
            }
        // The clients to keep are gathered in a second list, so that nothing is erased from
        // `clients` while it is walked.
        std::vector<IceConn> live;
        for (size_t i = 0; i < clients.size(); ++i) {
            const pollfd& p = all[local.size() + i];
            if ((p.revents & (POLLIN | POLLHUP | POLLERR)) &&
                IceProcessMessages(clients[i], nullptr, nullptr) != IceProcessMessagesSuccess) {
                IceCloseConnection(clients[i]);
                continue;
            }
            live.push_back(clients[i]);
        }
        clients = live;
    }
}
