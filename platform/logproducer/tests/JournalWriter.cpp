// A second process that writes records to a producer's journal, for the tests
// of several writers on one log folder:
//   logproducer_journal_writer <journal path> <endpoint> <count> <prefix> stop|crash
// adds <count> records ("event" = <prefix>-<i>) to a persistent producer, then
// destroys it ("stop") or ends at once without destroying it ("crash"). The
// exit code is the number of records the producer did not accept (2 for bad
// arguments, 3 when no producer could be made).
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "log_producer.h"

int main(int argc, char** argv) {
    if (argc != 6) {
        return 2;
    }
    const std::string prefix = argv[4];
    const std::string end = argv[5];
    const int count = std::atoi(argv[3]);
    if (count <= 0 || (end != "stop" && end != "crash")) {
        return 2;
    }
    log_producer_env_init();
    log_producer_config* config = create_log_producer_config();
    log_producer_config_set_endpoint(config, argv[2]);
    log_producer_config_set_project(config, "launcher");
    log_producer_config_set_logstore(config, "client-sdk");
    log_producer_config_reset_security_token(config, "key-id-1", "key-secret-1", "token-1");
    log_producer_config_set_packet_timeout(config, 50);
    log_producer_config_set_persistent(config, 1);
    log_producer_config_set_persistent_force_flush(config, 1);
    log_producer_config_set_persistent_file_path(config, argv[1]);
    log_producer* producer = create_log_producer(config, nullptr, nullptr, nullptr);
    if (producer == nullptr) {
        return 3;
    }
    int refused = 0;
    for (int i = 0; i < count; ++i) {
        const std::string name = prefix + "-" + std::to_string(i);
        refused += log_producer_client_add_log(get_log_producer_client(producer), 2, "event",
                                               name.c_str()) != LOG_PRODUCER_OK
                       ? 1
                       : 0;
    }
    if (end == "crash") {
        _exit(refused);
    }
    destroy_log_producer(producer);
    return refused;
}
