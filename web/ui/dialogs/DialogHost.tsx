import { Dialog } from 'radix-ui';
import { useEffect, useRef, useState } from 'react';
import { Button } from '../Button';
import { attachDialogHost, type DialogRequest } from './dialogQueue';

const SELECT_DELAY_MS = 50;

export function DialogHost() {
  const [request, setRequest] = useState<DialogRequest>();
  const [value, setValue] = useState('');
  const settleRef = useRef<(value: boolean | string | null) => void>(() => undefined);
  const inputRef = useRef<HTMLInputElement>(null);

  useEffect(() => {
    const attached = attachDialogHost((current) => {
      setRequest(current);
      setValue(current?.kind === 'prompt' ? (current.options.defaultValue ?? '') : '');
    });
    settleRef.current = attached.settle;
    return attached.detach;
  }, []);

  useEffect(() => {
    if (request?.kind !== 'prompt') return;
    const timer = setTimeout(() => inputRef.current?.select(), SELECT_DELAY_MS);
    return () => clearTimeout(timer);
  }, [request]);

  const cancel = () => settleRef.current(request?.kind === 'prompt' ? null : false);
  const confirm = () => settleRef.current(request?.kind === 'prompt' ? value : true);
  const options = request?.options;
  const destructive = request?.kind === 'confirm' && request.options.destructive;

  return (
    <Dialog.Root open={request !== undefined} onOpenChange={(open) => !open && cancel()}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-50 bg-black/60" />
        <Dialog.Content className="fixed top-1/3 left-1/2 z-50 w-[min(28rem,90vw)] -translate-x-1/2 rounded-lg border border-neutral-700 bg-neutral-900 p-5 text-neutral-100 shadow-xl">
          <Dialog.Title className="text-base font-semibold">{options?.title}</Dialog.Title>
          {options?.description ? (
            <Dialog.Description className="mt-1 text-sm text-neutral-400">{options.description}</Dialog.Description>
          ) : (
            <Dialog.Description className="sr-only">{options?.title}</Dialog.Description>
          )}
          <form
            onSubmit={(event) => {
              event.preventDefault();
              confirm();
            }}
          >
            {request?.kind === 'prompt' && (
              <input
                ref={inputRef}
                aria-label={options?.title}
                className="mt-4 h-9 w-full rounded border border-neutral-700 bg-neutral-950 px-2 text-sm"
                placeholder={request.options.placeholder}
                value={value}
                onChange={(event) => setValue(event.target.value)}
              />
            )}
            <div className="mt-5 flex justify-end gap-2">
              <Button onClick={cancel}>{options?.cancelText ?? 'Cancel'}</Button>
              <Button type="submit" variant="primary" className={destructive ? 'bg-red-600 hover:bg-red-500' : ''}>
                {options?.confirmText ?? 'OK'}
              </Button>
            </div>
          </form>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
