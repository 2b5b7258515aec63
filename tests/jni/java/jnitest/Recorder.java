// What the test AppActivity received: each call with its arguments and the
// Java thread it arrived on.
package jnitest;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Set;

public final class Recorder {
    public static final class Call {
        public final String method;
        public final List<Object> args;
        public final Thread thread;

        Call(String method, List<Object> args, Thread thread) {
            this.method = method;
            this.args = args;
            this.thread = thread;
        }

        @Override
        public String toString() {
            return method + args;
        }
    }

    private static final List<Call> calls = new ArrayList<>();
    private static volatile Set<String> throwing = Set.of();
    private static volatile String versionName;

    private Recorder() {}

    // Records the call; then throws if the test asked this method to fail.
    public static void record(String method, Object... args) {
        synchronized (calls) {
            calls.add(new Call(method, Arrays.asList(args), Thread.currentThread()));
        }
        if (throwing.contains(method)) throw new IllegalStateException("test AppActivity." + method + " fails");
    }

    public static List<Call> take() {
        synchronized (calls) {
            List<Call> out = new ArrayList<>(calls);
            calls.clear();
            return out;
        }
    }

    public static void throwFrom(String... methods) {
        throwing = Set.of(methods);
    }

    // What getAppVersionName answers through setAppVersionName (null: no answer).
    public static void answerVersionName(String name) {
        versionName = name;
    }

    public static String versionName() {
        return versionName;
    }
}
