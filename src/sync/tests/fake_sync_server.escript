#!/usr/bin/env escript
%% -*- erlang -*-
%%
%% A sync server for the tests: one client at a time on 127.0.0.1, a port of
%% its own choosing (printed first, as "port N"), and an in-memory store.
%%
%% Frames in both directions: the whole frame's length (payload + 4) as an
%% unsigned 32-bit little-endian integer, then one external term. Every client
%% frame is decoded with binary_to_term, which rejects any byte that is not
%% well-formed, and kept in order for the test; the server then answers it the
%% way the real server does.
%%
%% The test drives it through stdin, one command per line, and gets exactly one
%% line back on stdout for each (T and B are Erlang expressions):
%%   wait_client.     "ok" once a client is connected ("timeout" after 10 s)
%%   expect T.        takes the oldest received term (waiting up to 10 s) and
%%                    answers "ok" when it equals T, else "mismatch <term>"
%%   next.            takes the oldest received term: "term <term>"
%%   count.           "count N": received terms not yet taken
%%   send T.          frames T and sends it to the client
%%   send_raw B.      writes the binary B to the client as it is
%%   hold.            queues the automatic replies from now on ...
%%   release.         ... and sends the queued ones
%%   discard.         forgets the queued replies (they are never sent)
%%   drop.            closes the client's connection
%%   set {K, V}.      changes a setting (see default_config/0); with
%%                    {drop_after, {N, before | after}} the server closes the
%%                    client's connection once, at the Nth term received from
%%                    now on (heart_beat and server_info not counted): the
%%                    term is applied to the store either way, and its answer
%%                    is sent before the close (after) or never (before)
%%                    {sync_get_extra, Items} appends Items, as they are, to
%%                    every sync_get_reply (duplicates, unknown types or ids)
%%   tally.           "tally N": terms received since the last tally, heart_beat
%%                    and server_info not counted
%%   remote_update {Kind, Record}.
%%                    another device's change: stores the record (laid out as
%%                    in res_update) and pushes Kind's update notice
%%   put {Kind, Record}.
%%                    the same without the notice
%%   seed {Courses, Chapters, Pages, Bytes}.
%%                    stores that many generated notebooks, sections (spread
%%                    over the notebooks) and pages (spread over the sections)
%%                    whose markdown is Bytes long, with ids of the server's
%%                    own; "ok"
%%   store.           the store on one line: "store " then records separated
%%                    by ";", each "Kind,Id,Parent,Name,SortId,Content,Status,
%%                    ResId,SyncTime,CreateTime" (Parent and SortId 0 for a
%%                    notebook; Name and Content as hexadecimal bytes, Content
%%                    being the page's Base64 text, empty for the other kinds),
%%                    then each page's history entry as "history,PageId,Json"
%%                    (Json in hexadecimal), oldest first, ordered by kind and id
%%   mutate {Seed, N}.
%%                    sends N frames, each a valid reply term (one of every
%%                    name the client knows, in turn) with one random change
%%                    to its encoded bytes (a byte replaced, the term cut
%%                    short, a byte inserted), framed with its true length;
%%                    the same Seed sends the same frames; "ok"
%%   flood {N, Bytes, ChapterId, FirstId}.
%%                    sends N section_update_notice frames at once, pages
%%                    FirstId.. of section ChapterId whose markdown is Bytes
%%                    long; "ok" before the first is written
%%   quit.            ends the server
%% A received frame that is not a well-formed term is kept as
%% {undecodable, Payload}; a length below 5 as {bad_length, N}, after which
%% the connection is closed.

-mode(compile).

main(_) ->
    {ok, Listen} = gen_tcp:listen(0, [binary, {ip, {127, 0, 0, 1}}, {active, false},
                                      {reuseaddr, true}, {nodelay, true}]),
    {ok, Port} = inet:port(Listen),
    Self = self(),
    spawn_link(fun() -> accept_loop(Listen, Self) end),
    spawn_link(fun() -> stdin_loop(Self) end),
    reply("port ~B", [Port]),
    loop(no_client(#{received => queue:new(), waiting => none, client_waiters => [],
                     held => false, held_replies => [],
                     config => default_config(), store => new_store()})).

default_config() ->
    #{login_user_id => 1001, login_create_time => 1600000000000, user_count => 42,
      user_ext => {"Real Name", 1, "signature", "https://example.invalid/head.png",
                   "13800000000", 30, ""},
      drop_after => none}.

%% Sync times only grow, one per stored change, so that no two changes share
%% one and a client asking from a time misses nothing after it.
new_store() ->
    #{next_res_id => 1, next_free_id => #{course => 100, chapter => 1000, section => 10000},
      resources => #{}, by_res_id => #{}, last_sync_time => 0, tally => 0,
      diffs => #{}, messages => [], nickname => ""}.

%% ---------------------------------------------------------------- processes

accept_loop(Listen, Server) ->
    {ok, Socket} = gen_tcp:accept(Listen),
    ok = gen_tcp:controlling_process(Socket, Server),
    Server ! {client, Socket},
    accept_loop(Listen, Server).

stdin_loop(Server) ->
    case io:get_line("") of
        eof -> halt(0);
        {error, _} -> halt(0);
        Line -> Server ! {command, string:trim(Line)}, stdin_loop(Server)
    end.

reply(Format, Args) ->
    io:put_chars([io_lib:format(Format, Args), $\n]).

%% ---------------------------------------------------------------- main loop

loop(State) ->
    receive
        {client, Socket} -> loop(new_client(Socket, State));
        {tcp, Socket, Data} -> loop(on_data(Socket, Data, State));
        {tcp_closed, Socket} -> loop(forget_client(Socket, State));
        {tcp_error, Socket, _} -> loop(forget_client(Socket, State));
        {command, Line} -> loop(command(Line, State));
        {expect_timeout, Ref} -> loop(expect_timeout(Ref, State));
        {client_timeout, Ref} -> loop(client_timeout(Ref, State))
    end.

new_client(Socket, State = #{client := Old}) ->
    Old =/= none andalso gen_tcp:close(Old),
    ok = inet:setopts(Socket, [{active, true}]),
    [reply("ok", []) || {_, TRef} <- maps:get(client_waiters, State),
                        erlang:cancel_timer(TRef) =/= false],
    (no_client(State))#{client := Socket, client_waiters := []}.

forget_client(Socket, State = #{client := Socket}) -> no_client(State);
forget_client(_, State) -> State.

client_timeout(Ref, State = #{client_waiters := Waiters}) ->
    case lists:keytake(Ref, 1, Waiters) of
        {value, _, Rest} -> reply("timeout", []), State#{client_waiters := Rest};
        false -> State
    end.

%% ---------------------------------------------------------------- framing

%% Received bytes wait as a list of chunks until a whole frame (or a whole
%% length header) is there: joining them on every read would copy a large
%% frame once per TCP segment.
on_data(Socket, Data, State = #{client := Socket, chunks := Chunks, size := Size, want := Want}) ->
    case Size + byte_size(Data) of
        NewSize when NewSize < Want -> State#{chunks := [Data | Chunks], size := NewSize};
        _ -> cut_frames(iolist_to_binary(lists:reverse([Data | Chunks])), State)
    end;
on_data(_, _, State) ->
    State.

cut_frames(<<Length:32/little, _/binary>>, State) when Length < 5 ->
    gen_tcp:close(maps:get(client, State)),
    record({bad_length, Length}, no_client(State));
cut_frames(<<Length:32/little, Rest/binary>>, State) when byte_size(Rest) >= Length - 4 ->
    PayloadSize = Length - 4,
    <<Payload:PayloadSize/binary, Tail/binary>> = Rest,
    case handle(decode(Payload), State) of
        Dropped = #{client := none} -> Dropped;
        Handled -> cut_frames(Tail, Handled)
    end;
cut_frames(Buffer, State) ->
    Want = case Buffer of <<Length:32/little, _/binary>> -> Length; _ -> 4 end,
    State#{chunks := [Buffer], size := byte_size(Buffer), want := Want}.

no_client(State) ->
    State#{client => none, chunks => [], size => 0, want => 4}.

decode(Payload) ->
    try binary_to_term(Payload, [used]) of
        {Term, Used} when Used =:= byte_size(Payload) -> Term;
        _ -> {undecodable, Payload}
    catch
        error:badarg -> {undecodable, Payload}
    end.

frame(Term) ->
    Payload = term_to_binary(Term),
    <<(byte_size(Payload) + 4):32/little, Payload/binary>>.

send_frame(Term, State) ->
    write(frame(Term), State).

write(_, State = #{client := none}) -> State;
write(Bytes, State = #{client := Socket}) -> gen_tcp:send(Socket, Bytes), State.

%% ---------------------------------------------------------------- received terms

handle(Term, State) ->
    {Replies, Answered} = answer(Term, record(Term, State)),
    case drop_point(Term, count_term(Term, Answered)) of
        {keep, NewState} ->
            lists:foldl(fun auto_reply/2, NewState, Replies);
        {before, NewState} ->
            close_client(NewState);
        {'after', NewState} ->
            close_client(lists:foldl(fun send_frame/2, NewState, Replies))
    end.

counted({heart_beat, _}) -> false;
counted({server_info}) -> false;
counted(_) -> true.

count_term(Term, State = #{store := Store = #{tally := Tally}}) ->
    case counted(Term) of
        true -> State#{store := Store#{tally := Tally + 1}};
        false -> State
    end.

drop_point(Term, State = #{config := Config = #{drop_after := {N, When}}}) ->
    case {counted(Term), N} of
        {false, _} -> {keep, State};
        {true, 1} -> {When, State#{config := Config#{drop_after := none}}};
        {true, _} -> {keep, State#{config := Config#{drop_after := {N - 1, When}}}}
    end;
drop_point(_, State) ->
    {keep, State}.

close_client(State = #{client := none}) -> State;
close_client(State = #{client := Socket}) -> gen_tcp:close(Socket), no_client(State).

auto_reply(Term, State = #{held := true, held_replies := Held}) ->
    State#{held_replies := [Term | Held]};
auto_reply(Term, State) ->
    send_frame(Term, State).

record(Term, State = #{waiting := none, received := Received}) ->
    State#{received := queue:in(Term, Received)};
record(Term, State = #{waiting := {Kind, Ref, TRef}}) ->
    erlang:cancel_timer(TRef),
    answer_taken(Kind, Term),
    receive {expect_timeout, Ref} -> ok after 0 -> ok end,
    State#{waiting := none}.

answer_taken({expect, Term}, Term) -> reply("ok", []);
answer_taken({expect, _}, Got) -> reply("mismatch ~w", [Got]);
answer_taken(next, Got) -> reply("term ~w", [Got]).

take(Kind, State = #{received := Received}) ->
    case queue:out(Received) of
        {{value, Term}, Rest} ->
            answer_taken(Kind, Term),
            State#{received := Rest};
        {empty, _} ->
            Ref = make_ref(),
            TRef = erlang:send_after(10000, self(), {expect_timeout, Ref}),
            State#{waiting := {Kind, Ref, TRef}}
    end.

expect_timeout(Ref, State = #{waiting := {_, Ref, _}}) ->
    reply("timeout", []),
    State#{waiting := none};
expect_timeout(_, State) ->
    State.

%% ---------------------------------------------------------------- commands

command(Line, State) ->
    {Name, Argument} = split_command(Line),
    try run(Name, Argument, State)
    catch
        Class:Reason ->
            reply("error ~w:~w", [Class, Reason]),
            State
    end.

split_command(Line) ->
    case string:split(Line, " ") of
        [Word] -> {string:trim(Word, trailing, "."), none};
        [Word, Rest] -> {Word, parse_term(Rest)}
    end.

%% The argument is any Erlang expression, so that a test can write
%% lists:duplicate(1048576, $A) instead of a megabyte of text.
parse_term(Text) ->
    {ok, Tokens, _} = erl_scan:string(Text),
    {ok, Exprs} = erl_parse:parse_exprs(Tokens),
    {value, Term, _} = erl_eval:exprs(Exprs, erl_eval:new_bindings()),
    Term.

run("wait_client", none, State = #{client := none, client_waiters := Waiters}) ->
    Ref = make_ref(),
    TRef = erlang:send_after(10000, self(), {client_timeout, Ref}),
    State#{client_waiters := [{Ref, TRef} | Waiters]};
run("wait_client", none, State) ->
    reply("ok", []), State;
run("expect", Term, State) -> take({expect, Term}, State);
run("next", none, State) -> take(next, State);
run("count", none, State = #{received := Received}) ->
    reply("count ~B", [queue:len(Received)]), State;
run("send", Term, State) -> reply("ok", []), send_frame(Term, State);
run("send_raw", Bytes, State) when is_binary(Bytes) -> reply("ok", []), write(Bytes, State);
run("hold", none, State) -> reply("ok", []), State#{held := true};
run("release", none, State = #{held_replies := Held}) ->
    reply("ok", []),
    lists:foldl(fun send_frame/2, State#{held := false, held_replies := []}, lists:reverse(Held));
run("discard", none, State) -> reply("ok", []), State#{held_replies := []};
run("drop", none, State) ->
    reply("ok", []),
    close_client(State);
run("tally", none, State = #{store := Store = #{tally := Tally}}) ->
    reply("tally ~B", [Tally]), State#{store := Store#{tally := 0}};
run("put", {Kind, Record}, State) ->
    {_, Stored} = store_resource(res_update_reply, Kind, from_update(Kind, Record), State),
    reply("ok", []), Stored;
run("seed", {Courses, Chapters, Pages, Bytes}, State) ->
    reply("ok", []), seed(Courses, Chapters, Pages, Bytes, State);
run("store", none, State = #{store := Store}) ->
    reply("store ~s", [store_text(Store)]), State;
run("set", {Key, Value}, State = #{config := Config}) ->
    reply("ok", []), State#{config := Config#{Key => Value}};
run("remote_update", {Kind, Record}, State) ->
    {_, Stored = #{store := #{resources := Resources}}} =
        store_resource(res_update_reply, Kind, from_update(Kind, Record), State),
    reply("ok", []),
    send_frame(notice(Kind, maps:get({Kind, element(1, Record)}, Resources)), Stored);
run("mutate", {Seed, N}, State) ->
    rand:seed(exsss, {Seed, Seed + 1, Seed + 2}),
    Samples = sample_replies(),
    Frames = [mutated_frame(lists:nth(I rem length(Samples) + 1, Samples)) || I <- lists:seq(0, N - 1)],
    reply("ok", []),
    write(Frames, State);
run("flood", {N, Bytes, ChapterId, FirstId}, State) ->
    Content = base64:encode_to_string(binary:copy(<<"x">>, Bytes)),
    Frames = [frame({section_update_notice, "flood", Id, ChapterId,
                     "flood " ++ integer_to_list(Id), Content, 1, Id, 1, 2, 0})
              || Id <- lists:seq(FirstId, FirstId + N - 1)],
    reply("ok", []),
    write(Frames, State);
run("quit", none, _) -> halt(0).

%% One valid term of every reply the client knows, with ids far from the
%% ones the tests store.
sample_replies() ->
    B = base64:encode_to_string("# mutated\n"),
    [{login_reply, 1001, "nick", 1600000000000, 0},
     {heart_beat_reply, 1, 2},
     {server_info_reply, 5},
     {get_user_ext_reply, "r", 1, "s", "http://h.example/x.png", "1", 3, ""},
     {get_messages_reply, [{1, "m", 2, "n", 3}, {2, "m2", 2, "n", 4}]},
     {send_message_reply},
     {sync_get_reply, [{3, 900001, 5}, {1, 900002, 6}]},
     {sync_get_res_reply, 3, 900001, {900001, 900002, "p", B, 1, 2, 3, 4, 0}},
     {sync_post_reply, section, 900001, 900002, 900003, 5},
     {res_update_reply, course, 900001, 900003, 5},
     {alloc_free_id, course, 900000, 10},
     {sync_put_reply, 3, 900001, 900002, 0, 5},
     {course_update_notice, "o", 900001, "n", 900003, 1, 2, 0},
     {chapter_update_notice, "o", 900001, 900002, "n", 1, 900003, 1, 2, 0},
     {section_update_notice, "o", 900001, 900002, "n", B, 1, 900003, 1, 2, 0},
     {new_device_login_notice, "k", "t"},
     {device_logout_notice},
     {global_update_notice},
     {add_section_diff_reply, 900001, true, 5, "a", "b"},
     {get_section_diffs_reply, 900001, ["{\"time\":1}", "x"]}].

mutated_frame(Term) ->
    Payload = term_to_binary(Term),
    Size = byte_size(Payload),
    %% The version byte and one more stay: a shorter frame is refused by its
    %% length alone, which closes the connection.
    At = rand:uniform(Size - 2) + 1,
    Mutated = case rand:uniform(3) of
                  1 -> <<(binary:part(Payload, 0, At))/binary, (rand:uniform(256) - 1),
                         (binary:part(Payload, At + 1, Size - At - 1))/binary>>;
                  2 -> binary:part(Payload, 0, At);
                  3 -> <<(binary:part(Payload, 0, At))/binary, (rand:uniform(256) - 1),
                         (binary:part(Payload, At, Size - At))/binary>>
              end,
    <<(byte_size(Mutated) + 4):32/little, Mutated/binary>>.

%% ---------------------------------------------------------------- answers
%% answer(Term, State) -> {RepliesInOrder, State}

answer({heart_beat, Time}, State) ->
    {[{heart_beat_reply, Time, now_ms()}], State};
answer({server_info}, State = #{config := #{user_count := Count}}) ->
    {[{server_info_reply, Count}], State};
answer({login, _Token, _IsRegister, _Phone, Nickname},
       State = #{config := #{login_user_id := Id, login_create_time := Created}}) ->
    {[{login_reply, Id, Nickname, Created, 0}], State};
answer({get_user_ext}, State = #{config := #{user_ext := Ext}}) ->
    {[list_to_tuple([get_user_ext_reply | tuple_to_list(Ext)])], State};
answer({update_user_ext, RealName, Sig, Sex, HeadImage, Phone, Age},
       State = #{config := Config = #{user_ext := Ext}}) ->
    NewExt = {RealName, Sex, Sig, HeadImage, Phone, Age, element(7, Ext)},
    {[], State#{config := Config#{user_ext := NewExt}}};
answer({update_user_nickname, Nickname}, State = #{store := Store}) ->
    {[], State#{store := Store#{nickname := Nickname}}};
answer({get_messages}, State = #{store := #{messages := Messages}}) ->
    {[{get_messages_reply, lists:reverse(Messages)}], State};
answer({send_message, Receiver, Text}, State = #{store := Store = #{messages := Messages}}) ->
    Message = {length(Messages) + 1, Text, Receiver, "me", now_ms()},
    {[{send_message_reply}], State#{store := Store#{messages := [Message | Messages]}}};
answer({alloc_free_id, Kind, Count}, State = #{store := Store = #{next_free_id := Next}}) ->
    First = maps:get(Kind, Next),
    {[{alloc_free_id, Kind, First, Count}],
     State#{store := Store#{next_free_id := Next#{Kind := First + Count}}}};
answer({sync_post, Kind, Record}, State) ->
    store_resource(sync_post_reply, Kind, from_post(Kind, Record), State);
answer({res_update, Kind, Record}, State) ->
    store_resource(res_update_reply, Kind, from_update(Kind, Record), State);
answer({sync_get, Since}, State = #{store := #{resources := Resources}, config := Config}) ->
    Changes = [{type_number(Kind), ResId, SyncTime}
               || {{Kind, _}, #{res_id := ResId, sync_time := SyncTime}} <- maps:to_list(Resources),
                  SyncTime > Since],
    Extra = maps:get(sync_get_extra, Config, []),
    {[{sync_get_reply, lists:sort(Changes) ++ Extra}], State};
answer({sync_get_res, Type, ResId},
       State = #{store := #{resources := Resources, by_res_id := ByResId}}) ->
    Record = case maps:find(ResId, ByResId) of
                 {ok, Key} -> get_res_record(Type, maps:get(Key, Resources));
                 error -> {}
             end,
    {[{sync_get_res_reply, Type, ResId, Record}], State};
answer({add_section_diff, PageId, LastMd5, Md5, Diff}, State = #{store := Store = #{diffs := Diffs}}) ->
    Time = now_ms(),
    Json = lists:flatten(io_lib:format("{\"time\":~B,\"md5\":\"~s\",\"diff\":\"~s\"}",
                                       [Time, Md5, Diff])),
    NewDiffs = Diffs#{PageId => [Json | maps:get(PageId, Diffs, [])]},
    {[{add_section_diff_reply, PageId, true, Time, LastMd5, Md5}],
     State#{store := Store#{diffs := NewDiffs}}};
answer({get_section_diffs, PageId}, State = #{store := #{diffs := Diffs}}) ->
    %% Newest first: the client reverses the list.
    {[{get_section_diffs_reply, PageId, maps:get(PageId, Diffs, [])}], State};
answer(_, State) ->
    {[], State}.

%% A resource as the store keeps it: a map of its fields.
from_post(course, {Id, Name, Created, Modified, _SyncTime}) ->
    #{id => Id, name => Name, create_time => Created, modify_time => Modified, status => 0};
from_post(chapter, {Id, CourseId, Name, SortId, Created, Modified, _SyncTime}) ->
    #{id => Id, parent => CourseId, name => Name, sort_id => SortId, create_time => Created,
      modify_time => Modified, status => 0};
from_post(section, {Id, ChapterId, Name, SortId, Created, Modified, _SyncTime, Content}) ->
    #{id => Id, parent => ChapterId, name => Name, sort_id => SortId, create_time => Created,
      modify_time => Modified, content => Content, status => 0}.

from_update(course, {Id, Name, Created, Modified, Status}) ->
    #{id => Id, name => Name, create_time => Created, modify_time => Modified, status => Status};
from_update(chapter, {Id, CourseId, Name, SortId, Created, Modified, Status}) ->
    #{id => Id, parent => CourseId, name => Name, sort_id => SortId, create_time => Created,
      modify_time => Modified, status => Status};
from_update(section, {Id, ChapterId, Name, Content, SortId, Created, Modified, Status}) ->
    #{id => Id, parent => ChapterId, name => Name, sort_id => SortId, create_time => Created,
      modify_time => Modified, content => Content, status => Status}.

store_resource(ReplyName, Kind, Fields = #{id := Id}, State = #{store := Store}) ->
    #{resources := Resources, by_res_id := ByResId, next_res_id := Next,
      last_sync_time := Last} = Store,
    {ResId, NextResId} = case maps:find({Kind, Id}, Resources) of
                             {ok, #{res_id := Known}} -> {Known, Next};
                             error -> {Next, Next + 1}
                         end,
    SyncTime = max(now_ms(), Last + 1),
    Stored = Fields#{res_id => ResId, sync_time => SyncTime},
    Reply = case Fields of
                #{parent := Parent} -> {ReplyName, Kind, Id, Parent, ResId, SyncTime};
                _ -> {ReplyName, Kind, Id, ResId, SyncTime}
            end,
    {[Reply], State#{store := Store#{resources := Resources#{{Kind, Id} => Stored},
                                     by_res_id := ByResId#{ResId => {Kind, Id}},
                                     next_res_id := NextResId,
                                     last_sync_time := SyncTime}}}.

%% ---------------------------------------------------------------- seed and store

seed(Courses, Chapters, Pages, Bytes, State = #{store := #{next_free_id := Next}}) ->
    #{course := C0, chapter := Ch0, section := P0} = Next,
    CourseIds = lists:seq(C0, C0 + Courses - 1),
    ChapterIds = lists:seq(Ch0, Ch0 + Chapters - 1),
    Now = now_ms(),
    S1 = lists:foldl(
           fun(Id, S) -> put_seed(course, {Id, seed_name("Notebook", Id), Now, Now, 0}, S) end,
           State, CourseIds),
    S2 = lists:foldl(
           fun({N, Id}, S) ->
                   Parent = lists:nth(N rem Courses + 1, CourseIds),
                   put_seed(chapter, {Id, Parent, seed_name("Section", Id), N + 1, Now, Now, 0}, S)
           end, S1, lists:zip(lists:seq(0, Chapters - 1), ChapterIds)),
    S3 = lists:foldl(
           fun(N, S) ->
                   Id = P0 + N,
                   Parent = lists:nth(N rem Chapters + 1, ChapterIds),
                   Content = base64:encode_to_string(seed_text(Id, Bytes)),
                   put_seed(section, {Id, Parent, seed_name("Page", Id), Content, N + 1, Now, Now, 0},
                            S)
           end, S2, lists:seq(0, Pages - 1)),
    Store = maps:get(store, S3),
    S3#{store := Store#{next_free_id := Next#{course := C0 + Courses, chapter := Ch0 + Chapters,
                                              section := P0 + Pages}}}.

put_seed(Kind, Record, State) ->
    {_, Stored} = store_resource(res_update_reply, Kind, from_update(Kind, Record), State),
    Stored.

seed_name(Word, Id) ->
    lists:flatten(io_lib:format("~s ~B", [Word, Id])).

%% Markdown of exactly Bytes bytes: a heading, then numbered lines.
seed_text(Id, Bytes) ->
    Lines = [io_lib:format("# Page ~B~n", [Id]) |
             [io_lib:format("Line ~B of page ~B, some words to fill it.~n", [N, Id])
              || N <- lists:seq(1, Bytes div 30 + 1)]],
    binary:part(iolist_to_binary(Lines), 0, Bytes).

store_text(#{resources := Resources, diffs := Diffs}) ->
    Records = [record_text(Kind, Id, R) || {{Kind, Id}, R} <- lists:sort(maps:to_list(Resources))],
    Histories = [io_lib:format("history,~B,~s", [PageId, hex(Json)])
                 || {PageId, Entries} <- lists:sort(maps:to_list(Diffs)),
                    Json <- lists:reverse(Entries)],
    lists:join(";", Records ++ Histories).

record_text(Kind, Id, R = #{name := Name, status := Status, res_id := ResId,
                            sync_time := SyncTime, create_time := Created}) ->
    io_lib:format("~s,~B,~B,~s,~B,~s,~B,~B,~B,~B",
                  [Kind, Id, maps:get(parent, R, 0), hex(Name), maps:get(sort_id, R, 0),
                   hex(maps:get(content, R, "")), Status, ResId, SyncTime, Created]).

hex(Text) ->
    binary_to_list(binary:encode_hex(iolist_to_binary(Text))).

notice(course, #{id := Id, name := Name, res_id := R, create_time := C, modify_time := M,
                 status := St}) ->
    {course_update_notice, "remote", Id, Name, R, C, M, St};
notice(chapter, #{id := Id, parent := P, name := Name, sort_id := Sort, res_id := R,
                  create_time := C, modify_time := M, status := St}) ->
    {chapter_update_notice, "remote", Id, P, Name, Sort, R, C, M, St};
notice(section, #{id := Id, parent := P, name := Name, content := Content, sort_id := Sort,
                  res_id := R, create_time := C, modify_time := M, status := St}) ->
    {section_update_notice, "remote", Id, P, Name, Content, Sort, R, C, M, St}.

get_res_record(1, #{id := Id, name := Name, create_time := C, modify_time := M,
                    sync_time := S, status := St}) ->
    {Id, Name, C, M, S, St};
get_res_record(2, #{id := Id, parent := P, name := Name, sort_id := Sort, create_time := C,
                    modify_time := M, sync_time := S, status := St}) ->
    {Id, P, Name, Sort, C, M, S, St};
get_res_record(3, #{id := Id, parent := P, name := Name, content := Content, sort_id := Sort,
                    create_time := C, modify_time := M, sync_time := S, status := St}) ->
    {Id, P, Name, Content, Sort, C, M, S, St};
get_res_record(_, _) ->
    {}.

type_number(course) -> 1;
type_number(chapter) -> 2;
type_number(section) -> 3.

now_ms() ->
    erlang:system_time(millisecond).
