/*
 * The log-service producer: batches log records, keeps them in a persistent
 * journal and sends them to the log service on threads of its own.
 *
 * Use:
 *   log_producer_env_init();
 *   log_producer_config* config = create_log_producer_config();
 *   log_producer_config_set_endpoint(config, "https://logs.example.com");
 *   ... the other setters ...
 *   log_producer* producer = create_log_producer(config, onSendDone, onTokenRefresh, user);
 *   log_producer_client* client = get_log_producer_client(producer);
 *   log_producer_client_add_log(client, 4, "event", "start", "result", "0");
 *   destroy_log_producer(producer);    (also destroys the configuration)
 *   log_producer_env_destroy();
 *
 * Threads. Every function may be called from any thread. log_producer_client_add_log
 * may run on many threads at once. The configuration setters may be called
 * while the producer runs (the token-refresh function does so); each send uses
 * the values set when it starts. destroy_log_producer must not race with any
 * other call on the same producer or its client, and must not be called from
 * one of its own callbacks.
 *
 * Callbacks. Both run on the producer's sender threads, never under a lock of
 * the producer, so they may call the configuration setters and add logs.
 *   - send done: after every send attempt, with the logstore the batch went to,
 *     the result (LOG_PRODUCER_OK or a LOG_PRODUCER_SEND_* code), the bytes of
 *     the records, the bytes of the request body as sent, the service's request
 *     id (empty when none came) and an error message (empty on success).
 *   - token refresh: with the producer's configuration and the user value,
 *     before a send while the security token is empty (so before a new
 *     producer's first send), after a send answered with HTTP status 401 or
 *     404, and after a send refused for an unusable endpoint. It may set the
 *     logstore, endpoint, project and credentials; the sends that follow use
 *     them. Refreshes of one producer never run at the same time.
 *
 * Batching. Records collect in an open batch, which closes when it holds
 * packet_log_count records, when the next record would take it past
 * packet_log_bytes (a larger record goes alone), or packet_timeout ms after its
 * first record. A record's bytes are the bytes of its keys and values.
 * Closed batches are sent in order; a failed batch is sent again first.
 *
 * Sending. A failed send is retried after a pause that doubles from 500 ms up
 * to 30 s, and lasts at least what the Retry-After of a 429 or 503 answer
 * asks (seconds or an HTTP date; at most 30 s either way); a retry after a
 * refresh that changed the credentials or the destination is immediate (not
 * twice in a row).
 * A batch refused with another 4xx status (LOG_PRODUCER_SEND_REJECTED) is
 * retried the same way, up to 5 refusals in a row; then, or at once for 400
 * (malformed) and 413 (too large), it is dropped, and the error message of
 * that send ends with "; <n> records dropped" (else "; to be retried").
 * destroy_log_producer closes the open batch and keeps sending for up to two
 * seconds without pauses; it stops at the first failure. A send still running
 * at the end of those two seconds is aborted (its send-done error message is
 * "cut at the stop deadline"). What is left then stays in the journal, or is
 * lost when the producer is not persistent.
 *
 * The request (our own format):
 *   POST <endpoint>/logstores/<logstore, URL-escaped>/records
 *   Authorization: Bearer <security token>
 *   X-Log-Access-Key-Id: <access key id>
 *   X-Log-Body-Raw-Size: <bytes of the JSON body before compression>
 *   Content-Type: application/json
 *   Content-Encoding: gzip
 *   {"project":"p","topic":"t","source":"s","tags":{"k":"v",...},
 *    "logs":[{"time":<unix seconds>,"contents":[["key","value"],...]},...]}
 * The contents keep the order in which the record named them; text that is
 * not UTF-8 is sent with U+FFFD in place of the bad bytes. The access key
 * secret never leaves the process, and the error messages handed to the
 * send-done function never quote the access key id or the security token.
 * Any 2xx status accepts the batch; the service names its request id in
 * "X-Log-Request-Id". An endpoint without a scheme is reached by https, or by
 * plain http when using_http is 1; plain http carries the credentials in the
 * clear. TLS peers and host names are always verified, against the system's
 * authorities and those of the file that the stand-in machine setting
 * "ca_file" names. Redirects are not followed.
 *
 * The journal (persistent = 1). The persistent file path P names the
 * journal: the checkpoint P, segment files beside it, "P.<n>", and "P.lock".
 * Every writer on one path (several producers, also of several processes)
 * takes a lane of its own: the first one those files, a later one while the
 * first runs "P.lane<k>", "P.lane<k>.<n>" and "P.lane<k>.lock" (k = 2, 3, ...),
 * each lock held while the producer lives. A record is accepted only once it
 * is in a segment (with persistent_force_flush = 1 also on the disk). The
 * journal holds at most persistent_max_file_count * persistent_max_file_size
 * bytes of segments (10 MiB by default; a segment is full at
 * persistent_max_file_size bytes) and persistent_max_log_count unsent records:
 * beyond that the newest records are refused (LOG_PRODUCER_JOURNAL_FULL), and
 * one diagnostic line says how many once there is room again or the producer
 * ends. A record that the journal cannot write (a full disk, an I/O error) is
 * accepted and sent from memory, lost only if the producer ends before it is
 * sent; the failure is told once. A new producer on the path appends to the
 * newest segment of its lane while that has room, sends what its lane holds,
 * and takes over the lanes of producers that ended or died (also later, after
 * it has sent all it had, and while it is idle): each lane is sent by one
 * producer at a time, so no record goes twice unless a producer dies between
 * a send and its bookkeeping. A backslash in the path counts as a folder
 * separator. Without a path, or when no lane of the journal can be had (no
 * access), the producer runs without one.
 */
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifndef LOG_PRODUCER_API
#define LOG_PRODUCER_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef int log_producer_result;

/* Results of log_producer_client_add_log. */
#define LOG_PRODUCER_OK 0
#define LOG_PRODUCER_INVALID 1      /* null client, odd or zero count, null or empty key */
#define LOG_PRODUCER_STOPPED 2      /* the producer is being destroyed */
#define LOG_PRODUCER_BUFFER_FULL 3  /* unsent records fill max_buffer_limit */
#define LOG_PRODUCER_JOURNAL_FULL 4 /* the journal holds as much as it may */
/* Not returned any more: a record the journal cannot write is sent from memory. */
#define LOG_PRODUCER_PERSIST_ERROR 5
/* Results handed to the send-done function. */
#define LOG_PRODUCER_SEND_NETWORK_ERROR 10 /* no answer (connection, TLS, time-out); retried */
#define LOG_PRODUCER_SEND_UNAUTHORIZED 11  /* 401, 404, or no security token; refreshed, retried */
#define LOG_PRODUCER_SEND_SERVER_ERROR 12  /* 5xx, 408, 429 or no 2xx/4xx answer; retried */
#define LOG_PRODUCER_SEND_REJECTED 13      /* any other 4xx: retried, or the batch dropped */
/* Not sent: the endpoint is not http(s), the logstore is empty, or the
 * credentials hold control characters; refreshed, retried. */
#define LOG_PRODUCER_SEND_INVALID_DESTINATION 14

typedef struct log_producer_config log_producer_config;
typedef struct log_producer log_producer;
typedef struct log_producer_client log_producer_client;

typedef void (*log_producer_send_done_function)(const char* config_name, log_producer_result result,
                                                size_t log_bytes, size_t compressed_bytes,
                                                const char* request_id, const char* error_message,
                                                void* user_param);
typedef void (*log_producer_token_refresh_function)(log_producer_config* config, void* user_param);

/* Sets up the network library; 0 on success. Later calls return the first
 * result until log_producer_env_destroy, whose first call after an init ends
 * the environment. Producers that still run keep working. */
LOG_PRODUCER_API int log_producer_env_init(void);
LOG_PRODUCER_API void log_producer_env_destroy(void);

/* A configuration with the defaults: no destination or credentials, using_http 0,
 * packet_log_bytes 1 MiB, packet_log_count 1024, packet_timeout 3000 ms,
 * max_buffer_limit 64 MiB, send_thread_count 1 (at most 32 are used), persistent 0,
 * persistent_force_flush 0, persistent_max_file_count 10,
 * persistent_max_file_size 1 MiB, persistent_max_log_count 65536. */
LOG_PRODUCER_API log_producer_config* create_log_producer_config(void);

/* Texts are copied; a null text counts as empty. A null configuration is
 * ignored. add_tag with a key already present replaces its value. */
LOG_PRODUCER_API void log_producer_config_set_logstore(log_producer_config* config,
                                                       const char* logstore);
LOG_PRODUCER_API void log_producer_config_set_endpoint(log_producer_config* config,
                                                       const char* endpoint);
LOG_PRODUCER_API void log_producer_config_set_project(log_producer_config* config,
                                                      const char* project);
LOG_PRODUCER_API void log_producer_config_set_topic(log_producer_config* config, const char* topic);
LOG_PRODUCER_API void log_producer_config_set_source(log_producer_config* config,
                                                     const char* source);
LOG_PRODUCER_API void log_producer_config_add_tag(log_producer_config* config, const char* key,
                                                  const char* value);
LOG_PRODUCER_API void log_producer_config_reset_security_token(log_producer_config* config,
                                                               const char* access_key_id,
                                                               const char* access_key_secret,
                                                               const char* security_token);
LOG_PRODUCER_API void log_producer_config_set_persistent_file_path(log_producer_config* config,
                                                                   const char* path);

/* Flags take 0 or 1 (any non-zero value is 1). Sizes, counts and the time-out
 * must be positive; other values leave the setting as it was. The batching,
 * buffer, thread and journal settings are read when the producer is created. */
LOG_PRODUCER_API void log_producer_config_set_using_http(log_producer_config* config, int32_t on);
LOG_PRODUCER_API void log_producer_config_set_packet_log_bytes(log_producer_config* config,
                                                               int32_t bytes);
LOG_PRODUCER_API void log_producer_config_set_packet_log_count(log_producer_config* config,
                                                               int32_t count);
LOG_PRODUCER_API void log_producer_config_set_packet_timeout(log_producer_config* config,
                                                             int32_t milliseconds);
LOG_PRODUCER_API void log_producer_config_set_max_buffer_limit(log_producer_config* config,
                                                               int64_t bytes);
LOG_PRODUCER_API void log_producer_config_set_send_thread_count(log_producer_config* config,
                                                                int32_t count);
LOG_PRODUCER_API void log_producer_config_set_persistent(log_producer_config* config, int32_t on);
LOG_PRODUCER_API void log_producer_config_set_persistent_force_flush(log_producer_config* config,
                                                                     int32_t on);
LOG_PRODUCER_API void log_producer_config_set_persistent_max_file_count(log_producer_config* config,
                                                                        int32_t count);
LOG_PRODUCER_API void log_producer_config_set_persistent_max_file_size(log_producer_config* config,
                                                                       int32_t bytes);
LOG_PRODUCER_API void log_producer_config_set_persistent_max_log_count(log_producer_config* config,
                                                                       int32_t count);

/* Starts a producer that owns the configuration from now on, also when it
 * returns null (for a null configuration). persistent 1 without a path keeps
 * the records in memory only, as when the journal cannot be opened. Either
 * function may be null. */
LOG_PRODUCER_API log_producer* create_log_producer(log_producer_config* config,
                                                   log_producer_send_done_function send_done,
                                                   log_producer_token_refresh_function refresh,
                                                   void* user_param);
/* The producer's client; null for a null producer. */
LOG_PRODUCER_API log_producer_client* get_log_producer_client(log_producer* producer);
/* Stops the producer (see the top of this file) and frees it, its client and
 * its configuration; a callback that runs meanwhile is waited for. A null
 * producer is ignored. */
LOG_PRODUCER_API void destroy_log_producer(log_producer* producer);

/* Adds one record of count texts: key, value, key, value, ... (const char*).
 * A null value counts as empty. LOG_PRODUCER_OK when the record is accepted. */
LOG_PRODUCER_API log_producer_result log_producer_client_add_log(log_producer_client* client,
                                                                 int32_t count, ...);

#ifdef __cplusplus
}
#endif
