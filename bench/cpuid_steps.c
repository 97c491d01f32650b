/* Runs a program one instruction at a time under ptrace and writes the
 * (leaf, sub-leaf) of every CPUID it executes, in every thread and child,
 * start-up included, one per line in the form quorix_limit --list uses. It
 * needs nothing of the program: the peers are counted as they are installed.
 *
 *   quorix_cpuid_steps OUT PROGRAM [ARG...]
 *
 * The program's standard streams are left as given; its exit status is the
 * stepper's (128 + the signal that ended it). 2 when tracing is refused. */
#define _GNU_SOURCE
#include <errno.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/types.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

/* CPUID is 0F A2; the word at RIP is read little-endian. */
enum { CpuidOpcode = 0xA20F };

static int is_cpuid(pid_t thread, const struct user_regs_struct* regs) {
    errno = 0;
    const long word = ptrace(PTRACE_PEEKTEXT, thread, (void*)regs->rip, NULL);
    return errno == 0 && (word & 0xFFFF) == CpuidOpcode;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fputs("usage: quorix_cpuid_steps OUT PROGRAM [ARG...]\n", stderr);
        return 2;
    }
    FILE* out = fopen(argv[1], "we"); /* not left open in the program */
    if (out == NULL) {
        perror(argv[1]);
        return 2;
    }
    const pid_t program = fork();
    if (program < 0) {
        perror("fork");
        return 2;
    }
    if (program == 0) {
        if (ptrace(PTRACE_TRACEME, 0, NULL, NULL) != 0) {
            perror("ptrace");
            _exit(2);
        }
        execvp(argv[2], argv + 2);
        perror(argv[2]);
        _exit(127);
    }

    int status = 0;
    if (waitpid(program, &status, 0) != program || !WIFSTOPPED(status)) {
        fprintf(stderr, "%s did not start under ptrace\n", argv[2]);
        return 2;
    }
    const long options = PTRACE_O_EXITKILL | PTRACE_O_TRACEEXEC | PTRACE_O_TRACECLONE |
                         PTRACE_O_TRACEFORK | PTRACE_O_TRACEVFORK;
    if (ptrace(PTRACE_SETOPTIONS, program, NULL, (void*)options) != 0) {
        perror("PTRACE_SETOPTIONS");
        return 2;
    }

    int exit_status = 2;
    pid_t thread = program;
    int deliver = 0;
    for (;;) {
        /* The instruction at RIP is the next one the thread executes. */
        struct user_regs_struct regs;
        if (ptrace(PTRACE_GETREGS, thread, NULL, &regs) == 0 && is_cpuid(thread, &regs))
            fprintf(out, "%08X %u\n", (unsigned)(uint32_t)regs.rax, (unsigned)(uint32_t)regs.rcx);
        ptrace(PTRACE_SINGLESTEP, thread, NULL, (void*)(long)deliver);
        deliver = 0;

        for (;;) {
            thread = waitpid(-1, &status, __WALL);
            if (thread < 0) {
                if (errno == EINTR) continue;
                fclose(out);
                return exit_status;
            }
            if (WIFEXITED(status) || WIFSIGNALED(status)) {
                if (thread == program)
                    exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                continue; /* wait for the next stop of another thread */
            }
            break;
        }
        const int sig = WSTOPSIG(status);
        const int event = status >> 16;
        /* A single step, an event (exec, a new thread or child) or the
         * SIGSTOP that starts a new thread stops without a signal to pass
         * on; any other signal goes to the program as it would have. */
        if (sig != SIGTRAP && event == 0 && sig != SIGSTOP) deliver = sig;
    }
}
