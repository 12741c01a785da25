/*
 * Implements SourceConnector for JACK MIDI and for the ALSA sequencer. Each wraps a client handle
 * that its factory opens and its destructor closes. inputPorts lists the ports that can receive
 * MIDI, named in the form that connect() takes as its input. connect wires a source to such a port
 * and counts a connection that already exists as success. JACK ports go by their full names, while
 * ALSA names go through ParseAddress to a numeric client and port.
 */
#include "platform/midi/SourceConnector.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <cerrno>
#include <cstdio>

namespace midi {

namespace {

class JackConnector : public SourceConnector {
  public:
    // Takes ownership of the client from OpenJackConnector and closes it on destruction.
    explicit JackConnector(jack_client_t* client) : client_(client) {}
    ~JackConnector() override { jack_client_close(client_); }

    std::vector<std::string> inputPorts() override {
        std::vector<std::string> names;
        // A null name pattern matches every port, and only MIDI ports flagged as inputs are
        // returned, under JACK's full "client:port" names.
        const char** ports = jack_get_ports(client_, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput);
        for (const char** p = ports; p != nullptr && *p != nullptr; ++p) names.emplace_back(*p);
        // The array from jack_get_ports is released with jack_free. A null return leaves the list
        // empty.
        if (ports != nullptr) jack_free(ports);
        return names;
    }

    bool connect(const std::string& source, const std::string& input) override {
        // EEXIST: connected already, by the user or by us; JACK never doubles a connection.
        const int code = jack_connect(client_, source.c_str(), input.c_str());
        return code == 0 || code == EEXIST;
    }

  private:
    jack_client_t* client_;
};

// The ALSA sequencer's ports are addressed "CLIENT:PORT" by number; RtMidi names a source
// "Client name:Port name CLIENT:PORT".
bool ParseAddress(const std::string& name, snd_seq_addr_t& address) {
    // Uses the text after the last space, or the whole name when there is no space. This accepts
    // both RtMidi's long source names and the bare "CLIENT:PORT" that inputPorts returns.
    const std::size_t space = name.rfind(' ');
    const std::string tail = space == std::string::npos ? name : name.substr(space + 1);
    int client = -1, port = -1;
    char extra = 0;
    // The trailing %c catches extra text: "20:0" fills 2 fields and passes, while "20:0x" fills 3
    // and fails.
    if (std::sscanf(tail.c_str(), "%d:%d%c", &client, &port, &extra) != 2) return false;
    // Both numbers must fit the sequencer's one-byte client and port fields.
    if (client < 0 || client > 255 || port < 0 || port > 255) return false;
    address.client = static_cast<unsigned char>(client);
    address.port = static_cast<unsigned char>(port);
    return true;
}

class AlsaConnector : public SourceConnector {
  public:
    explicit AlsaConnector(snd_seq_t* seq) : seq_(seq) {}
    ~AlsaConnector() override { snd_seq_close(seq_); }

    std::vector<std::string> inputPorts() override {
        std::vector<std::string> names;
        snd_seq_client_info_t* client = nullptr;
        snd_seq_port_info_t* port = nullptr;
        snd_seq_client_info_alloca(&client);
        snd_seq_port_info_alloca(&port);
        // A client of -1 starts the query before the first client, and each query_next call moves
        // to the next one. The port loop below restarts the same way for each client.
        snd_seq_client_info_set_client(client, -1);
        while (snd_seq_query_next_client(seq_, client) >= 0) {
            const int id = snd_seq_client_info_get_client(client);
            snd_seq_port_info_set_client(port, id);
            snd_seq_port_info_set_port(port, -1);
            while (snd_seq_query_next_port(seq_, port) >= 0) {
                const unsigned caps = snd_seq_port_info_get_capability(port);
                // Only a port that can be written to and subscribed to for writing can take a
                // connection.
                const unsigned wanted = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
                if ((caps & wanted) != wanted) continue;
                // Example: port 0 of client 128 is listed as "128:0", which ParseAddress reads
                // back.
                names.push_back(std::to_string(id) + ":" +
                                std::to_string(snd_seq_port_info_get_port(port)));
            }
        }
        return names;
    }

    bool connect(const std::string& source, const std::string& input) override {
        snd_seq_addr_t sender{}, dest{};
        if (!ParseAddress(source, sender) || !ParseAddress(input, dest)) return false;
        snd_seq_port_subscribe_t* subscription = nullptr;
        snd_seq_port_subscribe_alloca(&subscription);
        snd_seq_port_subscribe_set_sender(subscription, &sender);
        snd_seq_port_subscribe_set_dest(subscription, &dest);
        // Subscribed already (by the user, by us): the sequencer keeps one subscription.
        if (snd_seq_get_port_subscription(seq_, subscription) == 0) return true;
        const int code = snd_seq_subscribe_port(seq_, subscription);
        // -EBUSY counts as connected, like the existing-subscription check above.
        return code == 0 || code == -EBUSY;
    }

  private:
    snd_seq_t* seq_;
};

}  // namespace

std::unique_ptr<SourceConnector> OpenJackConnector() {
    jack_status_t status{};
    // JackNoStartServer uses only a server that is already running. With none, the result is null
    // and no server is started.
    jack_client_t* client = jack_client_open("REZO77 connect", JackNoStartServer, &status);
    if (client == nullptr) return nullptr;
    return std::make_unique<JackConnector>(client);
}

std::unique_ptr<SourceConnector> OpenAlsaConnector() {
    snd_seq_t* seq = nullptr;
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, 0) < 0) return nullptr;
    // This name is how the connector's client appears in the sequencer's client list.
    snd_seq_set_client_name(seq, "REZO77 connect");
    return std::make_unique<AlsaConnector>(seq);
}

}  // namespace midi
