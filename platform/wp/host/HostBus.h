// sd-bus, loaded from libsystemd when first needed, so that the platform
// runs where it is not installed (host_lock then reports that it cannot
// work).
#pragma once

#include <systemd/sd-bus.h>

#include <string>

namespace pm::wp::host {

struct SdBus {
    decltype(&sd_bus_new) bus_new;
    decltype(&sd_bus_set_address) set_address;
    decltype(&sd_bus_set_bus_client) set_bus_client;
    decltype(&sd_bus_start) start;
    decltype(&sd_bus_open_system) open_system;
    decltype(&sd_bus_open_user) open_user;
    decltype(&sd_bus_flush_close_unref) flush_close_unref;
    decltype(&sd_bus_add_match) add_match;
    decltype(&sd_bus_process) process;
    decltype(&sd_bus_wait) wait;
    decltype(&sd_bus_get_fd) get_fd;
    decltype(&sd_bus_get_events) get_events;
    decltype(&sd_bus_get_timeout) get_timeout;
    decltype(&sd_bus_request_name) request_name;
    decltype(&sd_bus_emit_signal) emit_signal;
    decltype(&sd_bus_reply_method_return) reply_method_return;
    decltype(&sd_bus_add_filter) add_filter;
    decltype(&sd_bus_call_method) call_method;
    decltype(&sd_bus_call_method_async) call_method_async;
    decltype(&sd_bus_get_property_string) get_property_string;
    decltype(&sd_bus_path_encode) path_encode;
    decltype(&sd_bus_error_free) error_free;
    decltype(&sd_bus_message_unref) message_unref;
    decltype(&sd_bus_message_new_signal) message_new_signal;
    decltype(&sd_bus_message_append) message_append;
    decltype(&sd_bus_message_open_container) message_open_container;
    decltype(&sd_bus_message_close_container) message_close_container;
    decltype(&sd_bus_send) send;
    decltype(&sd_bus_message_get_path) message_get_path;
    decltype(&sd_bus_message_get_interface) message_get_interface;
    decltype(&sd_bus_message_get_member) message_get_member;
    decltype(&sd_bus_message_get_type) message_get_type;
    decltype(&sd_bus_message_get_error) message_get_error;
    decltype(&sd_bus_message_read) message_read;
    decltype(&sd_bus_message_enter_container) message_enter_container;
    decltype(&sd_bus_message_exit_container) message_exit_container;
    decltype(&sd_bus_message_skip) message_skip;
};

// The functions, or null with the reason in *error.
const SdBus* LoadSdBus(std::string* error);

// A bus connection: to a D-Bus address when one is given, else the
// machine's system or user bus. Null with the reason in *error.
sd_bus* OpenBus(const SdBus& sd, const std::string& address, bool system, std::string* error);

}  // namespace pm::wp::host
