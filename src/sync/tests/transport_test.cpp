// The two libraries the sync client speaks through: erl_interface for the
// term format and libuv for the loop.
#include <cstring>
#include <string>

#include <ei.h>
#include <uv.h>

#include <gtest/gtest.h>

TEST(Transport, ErlangTupleRoundTrips)
{
    // erl_interface must be initialised before any encoding.
    ASSERT_EQ(ei_init(), 0);
    ei_x_buff buf;
    ASSERT_EQ(ei_x_new_with_version(&buf), 0);
    ASSERT_EQ(ei_x_encode_tuple_header(&buf, 3), 0);
    ASSERT_EQ(ei_x_encode_atom(&buf, "heart_beat"), 0);
    ASSERT_EQ(ei_x_encode_longlong(&buf, 1700000000000LL), 0);
    ASSERT_EQ(ei_x_encode_string(&buf, "text"), 0);
    // The first byte is the version marker written by ei_x_new_with_version.
    EXPECT_EQ(static_cast<unsigned char>(buf.buff[0]), 131);

    int index = 0, version = 0, arity = 0;
    ASSERT_EQ(ei_decode_version(buf.buff, &index, &version), 0);
    ASSERT_EQ(ei_decode_tuple_header(buf.buff, &index, &arity), 0);
    EXPECT_EQ(arity, 3);
    char atom[MAXATOMLEN_UTF8] = {};
    ASSERT_EQ(ei_decode_atom(buf.buff, &index, atom), 0);
    EXPECT_STREQ(atom, "heart_beat");
    long long value = 0;
    ASSERT_EQ(ei_decode_longlong(buf.buff, &index, &value), 0);
    EXPECT_EQ(value, 1700000000000LL);
    char text[16] = {};
    ASSERT_EQ(ei_decode_string(buf.buff, &index, text), 0);
    EXPECT_STREQ(text, "text");
    // Decoding ends exactly where encoding stopped, so no bytes are left over.
    EXPECT_EQ(index, buf.index);
    ei_x_free(&buf);
}

TEST(Transport, LibuvTimerFiresOnItsLoop)
{
    uv_loop_t loop;
    ASSERT_EQ(uv_loop_init(&loop), 0);
    uv_timer_t timer;
    uv_timer_init(&loop, &timer);
    int fired = 0;
    timer.data = &fired;
    uv_timer_start(
        &timer,
        [](uv_timer_t *t) {
            // The handle's data pointer carries the counter; stopping leaves no active handle, so
            // uv_run returns.
            ++*static_cast<int *>(t->data);
            uv_timer_stop(t);
        },
        10, 0);
    uv_run(&loop, UV_RUN_DEFAULT);
    EXPECT_EQ(fired, 1);
    // The handle must be closed and the loop run once more to finish the close; otherwise
    // uv_loop_close reports the loop as busy.
    uv_close(reinterpret_cast<uv_handle_t *>(&timer), nullptr);
    uv_run(&loop, UV_RUN_DEFAULT);
    EXPECT_EQ(uv_loop_close(&loop), 0);
}
